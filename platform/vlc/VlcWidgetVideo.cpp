#include "platform/vlc/VlcWidgetVideo.h"

#include "platform/vlc/VlcMediaPlayer.h"
#include "platform/vlc/VlcVideoFrames.h"

#include <QPainter>
#include <QRegion>

VlcWidgetVideo::VlcWidgetVideo(QWidget *parent)
    : QWidget(parent), m_frames(std::make_shared<VlcVideoFrames>())
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Runs on libvlc's video thread: only posts.
    m_frames->setFrameCallback(
        [this] { QMetaObject::invokeMethod(this, &VlcWidgetVideo::takeFrame, Qt::QueuedConnection); });
}

VlcWidgetVideo::~VlcWidgetVideo()
{
    // The store may outlive the widget inside a player: it must not post to it any more.
    m_frames->setFrameCallback(nullptr);
}

void VlcWidgetVideo::setMediaPlayer(VlcMediaPlayer *player)
{
    m_player = player;
}

void VlcWidgetVideo::setCropGeometry(Vlc::Ratio ratio)
{
    m_crop = ratio;
    update();
}

void VlcWidgetVideo::takeFrame()
{
    m_frames->frameTaken();
    const int serial = m_frames->formatSerial();
    if (serial != m_serial) {
        // libvlc's buffers have some rows more than the picture, which it scales to fill them:
        // the picture keeps the shape of the size that libvlc reports for it.
        m_serial = serial;
        const QSize reported = m_player ? m_player->videoSize() : QSize();
        m_pictureSize = reported.isEmpty() ? m_frames->bufferSize() : reported;
    }
    update();
}

void VlcWidgetVideo::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    const QRect picture = m_frames->paint(painter, rect(), m_pictureSize, m_crop);
    // Black around the picture (or everywhere before the first one).
    for (const QRect &band : QRegion(rect()).subtracted(picture))
        painter.fillRect(band, Qt::black);
}
