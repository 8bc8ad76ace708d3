#pragma once

#include <QPointer>
#include <QWidget>

class QSlider;
class VlcMediaPlayer;

// The volume of a media player, 0 to 200 per cent, on a slider.
class VlcWidgetVolumeSlider : public QWidget
{
    Q_OBJECT

public:
    explicit VlcWidgetVolumeSlider(QWidget *parent = nullptr);

    void setMediaPlayer(VlcMediaPlayer *player);
    void setVolume(int volume);
    int volume() const;

private:
    QPointer<VlcMediaPlayer> m_player;
    QSlider *m_slider;
};
