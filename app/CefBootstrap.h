#pragma once

#include <memory>

class WebApp;
struct WebSettings;

// Start of the embedded browser in every process. main passes the render application
// (QCefViewRenderApp), which the browser layer receives in both the sub-process and the
// browser-process call.
//
// A value of 0 or more is the exit code of a finished sub-process: main returns it at once.
// -1 means this is the browser process and the layer has been initialised.
int initCef(int argc, char *argv[], const std::shared_ptr<WebApp> &app);

// The client's settings for the browser layer.
void initCefSettings(WebSettings &settings);
