#pragma once

#include <QString>
#include <QStringList>

// Start-up settings of the browser layer. Fields the engine has no use for are kept so that
// callers can state them; the comments say what each becomes here.
struct WebSettings
{
    // The engine's own sandbox is switched by QTWEBENGINE_DISABLE_SANDBOX in the environment;
    // this flag is recorded only.
    bool noSandbox = false;
    // The layer's UI thread is always the main thread's event queue; recorded only.
    bool multiThreadedMessageLoop = false;
    // Storage and HTTP cache of the browsers' profile; empty keeps the engine's default.
    QString cachePath;
    // 99 turns the layer's own debug output off.
    int logSeverity = 0;
    // Developer-tools port (QTWEBENGINE_REMOTE_DEBUGGING); 0 leaves it off.
    int remoteDebuggingPort = 0;
    // Folders of the local pages: a page under one of them reads local files under that folder
    // only, and every other local file request of the layer's pages fails. Empty: no page of the
    // layer reads a local file.
    QStringList pageFolders;
};
