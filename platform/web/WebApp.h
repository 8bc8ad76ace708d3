#pragma once

#include <QString>

class WebCommandLine;
class WebRenderProcessHandler;

// The application object handed to the layer in every process.
class WebApp
{
public:
    virtual ~WebApp() = default;

    // Called once per process before the engine reads its switches; processType is empty in the
    // browser process and the value of "--type" in a sub-process.
    virtual void onBeforeCommandLineProcessing(const QString &processType, WebCommandLine &commandLine) {}
    // The handler of the render side, or null.
    virtual WebRenderProcessHandler *renderProcessHandler() { return nullptr; }
};
