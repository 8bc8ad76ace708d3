#pragma once

#include <QImage>
#include <QString>

#include <thread>

// Qt asks every image format plugin whether it reads a picture the first time one is read, and so
// loads them all then. The start has this done on a thread of its own, while the main thread shows
// the splash picture (read before, with Qt's own reader) and goes on; the first picture read later
// finds the plugins loaded, or waits for the loader only as long as it still runs. Any picture read
// waits for it, so the splash picture is read first:
//
//   QImage splash = ImageFormatsLoader::readPng(path);       // no plugins needed
//   ImageFormatsLoader formats;                             // starts the thread
class ImageFormatsLoader
{
public:
    ImageFormatsLoader();
    // Waits for the thread.
    ~ImageFormatsLoader();
    ImageFormatsLoader(const ImageFormatsLoader &) = delete;
    ImageFormatsLoader &operator=(const ImageFormatsLoader &) = delete;

    // A PNG picture read by Qt's own reader, without asking the plugins (null when it cannot be read).
    static QImage readPng(const QString &path);

private:
    std::thread m_thread;
};
