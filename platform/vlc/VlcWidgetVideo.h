#pragma once

#include "platform/vlc/Vlc.h"

#include <QPointer>
#include <QSize>
#include <QWidget>

#include <memory>

class VlcMediaPlayer;
class VlcVideoFrames;

// Shows the pictures of a media player: libvlc writes them into memory, each is converted once to
// the size at which the widget shows it, cropped to its crop ratio, fitted and centred on black.
class VlcWidgetVideo : public QWidget
{
    Q_OBJECT

public:
    explicit VlcWidgetVideo(QWidget *parent = nullptr);
    ~VlcWidgetVideo() override;

    // The player whose picture size the widget asks for (the player's video output is set with
    // VlcMediaPlayer::setVideoWidget).
    void setMediaPlayer(VlcMediaPlayer *player);
    void setCropGeometry(Vlc::Ratio ratio);
    Vlc::Ratio cropGeometry() const { return m_crop; }

    std::shared_ptr<VlcVideoFrames> frames() const { return m_frames; }
    // The size that libvlc reports for the pictures, whose shape they are shown in.
    QSize pictureSize() const { return m_pictureSize; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void takeFrame();

    std::shared_ptr<VlcVideoFrames> m_frames;
    QPointer<VlcMediaPlayer> m_player;
    Vlc::Ratio m_crop = Vlc::Original;
    QSize m_pictureSize;
    int m_serial = 0;
};
