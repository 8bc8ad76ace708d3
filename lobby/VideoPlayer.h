#pragma once

#include <QWidget>

class QHBoxLayout;
class QPushButton;
class QTimer;
class QVBoxLayout;
class VlcInstance;
class VlcMedia;
class VlcMediaPlayer;
class VlcWidgetSeek;
class VlcWidgetVideo;
class VlcWidgetVolumeSlider;

// The recorded-lesson player: the picture, and below it play/pause, the seek bar and full screen.
// A click on the picture pauses or resumes, a double click or Escape toggles or leaves full screen.
// A stream that ends or cannot be played shows the ended state: the play button then opens the
// media again and plays it from the start. So does a stream whose playing time does not advance
// for a while as it should play (a host that never answers, a stream that stalls).
class VideoPlayer : public QWidget
{
    Q_OBJECT

public:
    explicit VideoPlayer(QWidget *parent = nullptr);
    // Deletes the media player, the media and the instance, in this order.
    ~VideoPlayer() override;

    // How long playback may go without progress before the player gives up.
    static constexpr int StallTimeoutMs = 15000;

    // Opens the URL and plays it: a local file (an absolute path or a file URL) or an http or https
    // address. Any other address is refused with the ended state; an empty URL leaves the player idle.
    void openMedia(const QString &url);
    // Tests give up sooner.
    void setStallTimeout(int ms);

    VlcMediaPlayer *mediaPlayer() const { return m_pMediaPlayer; }
    VlcWidgetVideo *videoWidget() const { return m_pVideoWidget; }
    VlcWidgetSeek *seekWidget() const { return m_pSeekWidget; }
    QPushButton *playButton() const { return m_pPlayBtn; }
    QPushButton *fullScreenButton() const { return m_pFullScreenBtn; }
    bool isEnded() const { return m_bEnded; }

signals:
    // After the close stopped playback; once per player.
    void sigClose();

public slots:
    void full_screen(bool clicked);
    void control_btn_clicked(bool clicked);
    void play_end();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void play_error();
    void leaveFullScreen();
    // While the player should be playing, it watches the playing time advance.
    void watchProgress();
    void stopWatching();
    void progressed(int ms);
    void stall_timeout();

    VlcWidgetSeek *m_pSeekWidget = nullptr;
    VlcWidgetVolumeSlider *m_pVolumeSlider = nullptr;
    VlcWidgetVideo *m_pVideoWidget = nullptr;
    QPushButton *m_pPlayBtn = nullptr;
    QPushButton *m_pFullScreenBtn = nullptr;
    QHBoxLayout *m_pBottomLayout = nullptr;
    QVBoxLayout *m_pMainLayout = nullptr;
    VlcInstance *m_pInstance = nullptr;
    VlcMedia *m_pMedia = nullptr;
    VlcMediaPlayer *m_pMediaPlayer = nullptr;
    QTimer *m_pStallTimer = nullptr;
    int m_iLastTime = -1;
    bool m_bEnded = false;
    bool m_bCloseReported = false;
};
