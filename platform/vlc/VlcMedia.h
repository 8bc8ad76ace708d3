#pragma once

#include <QObject>
#include <QString>

class VlcInstance;
struct libvlc_media_t;

// A media to play: a URL (location) or a file on this machine.
class VlcMedia : public QObject
{
    Q_OBJECT

public:
    // The instance is the parent; a media made on an instance that did not start stays empty.
    VlcMedia(const QString &location, bool localFile, VlcInstance *instance);
    ~VlcMedia() override;

    libvlc_media_t *core() const { return m_media; }
    QString currentLocation() const { return m_location; }

private:
    libvlc_media_t *m_media = nullptr;
    QString m_location;
};
