#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QSlider;
class VlcMediaPlayer;

// The seek bar of a media player: the elapsed time, a slider over the media's length and the
// length. Dragging or clicking the slider moves playback there.
class VlcWidgetSeek : public QWidget
{
    Q_OBJECT

public:
    explicit VlcWidgetSeek(QWidget *parent = nullptr);

    void setMediaPlayer(VlcMediaPlayer *player);

    QSlider *slider() const { return m_slider; }
    QString elapsedText() const;
    QString lengthText() const;

    // "mm:ss", or "h:mm:ss" from the first hour on.
    static QString timeText(int ms);

private:
    void showTime(int ms);
    void showLength(int ms);
    void reset();
    void seekToSlider();

    QPointer<VlcMediaPlayer> m_player;
    QSlider *m_slider;
    QLabel *m_elapsed;
    QLabel *m_length;
};
