#include "lobby/dialogs/ImageFormatsLoader.h"

#include "lobby/dialogs/ImageResources.h"

#include <QImage>
#include <QImageReader>

ImageFormatsLoader::ImageFormatsLoader()
{
    ImageResources::init();
    m_thread = std::thread([] {
        // Reading a picture's header is enough: the reader asks every plugin whether it can read
        // it, which loads them.
        QImageReader reader(QStringLiteral(":/Image/classroom/init.png"));
        reader.canRead();
    });
}

ImageFormatsLoader::~ImageFormatsLoader()
{
    if (m_thread.joinable())
        m_thread.join();
}

QImage ImageFormatsLoader::readPng(const QString &path)
{
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}
