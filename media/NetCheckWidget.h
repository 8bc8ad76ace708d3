#pragma once

#include <QPixmap>
#include <QSize>
#include <QWidget>

class QLabel;
class QTimer;

// The network page of the device check: runs the engine's last-mile test with a waiting
// animation and a 20-second countdown, and turns the average of the first ten quality reports
// (lower is better) into a verdict.
class NetCheckWidget : public QWidget
{
    Q_OBJECT

public:
    explicit NetCheckWidget(QWidget *parent = nullptr);

    // Entering the page: starts the last-mile test, the countdown and the animation.
    void startCheck();
    // Leaving the run early: stops the test and the timers, and later reports change nothing.
    void stopCheck();
    bool isTestRunning() const { return m_lastmileRunning; }

    QLabel *tipLabel() const { return m_tipLabel; }
    QLabel *speedLabel() const { return m_speedLabel; }
    QLabel *checkingLabel() const { return m_checkingLabel; }
    QLabel *countdownLabel() const { return m_countdownLabel; }
    int reportCount() const { return m_reportCount; }

    enum class Verdict
    {
        VeryGood,
        Good,
        Bad,
        Error
    };
    // The verdict for the average of ten reports.
    static Verdict verdictFor(double average);

signals:
    void sigJumpToCamera();
    void sigNetError();

public slots:
    void slotTimer();
    void animation_timer();
    void last_mile_quality(int quality);

private:
    void setSpeedPicture(int number);

    QLabel *m_tipLabel = nullptr;
    QLabel *m_speedLabel = nullptr;
    QLabel *m_checkingLabel = nullptr;
    QLabel *m_countdownLabel = nullptr;
    QTimer *m_secondTimer = nullptr;
    QTimer *m_animationTimer = nullptr;
    // The speed pictures 1 to 4, scaled to the label once.
    QPixmap m_speedPixmaps[5];
    QSize m_speedPixmapSize;
    int m_countdown = 20;
    int m_reportCount = 0;
    int m_qualitySum = 0;
    int m_animationFrame = 2;
    bool m_lastmileRunning = false;
    bool m_stopped = false;
};
