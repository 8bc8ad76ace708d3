#pragma once

#include <QWidget>

#include <array>

class QLabel;
class QPropertyAnimation;
class QPushButton;
class QSequentialAnimationGroup;

// The quick-answer overlay: a veil over the page with a buzzer that flies round a fixed path,
// a waiting picture, an end picture and the winner's result. The window sets what shows on
// the teacher's messages; a press on the buzzer reports sigResponder. The flight runs only
// while it is wanted and both the overlay and the buzzer are on screen, and resumes where it
// stopped.
class ResponderWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int SegmentCount = 14;
    static constexpr int ButtonSide = 99;

    ResponderWidget(int width, int height, QWidget *parent = nullptr);

    void setWaitVisible(bool visible);
    void setEndVisible(bool visible);
    void setActionVisible(bool visible);
    void setResultVisible(bool visible);
    void setResultText(const QString &name);
    void setSquareCorners(bool square);
    // true starts the flight (a flight already under way goes on); false stops it, so the next
    // start begins at the first segment.
    void setAnimationRunning(bool running);

    bool isAnimationWanted() const { return m_bAnimationWanted; }
    QSequentialAnimationGroup *flight() const { return m_pLoop; }
    QPropertyAnimation *segment(int index) const { return m_segments[size_t(index)]; }
    QPushButton *buzzer() const { return m_pActionBtn; }

signals:
    void sigResponder();

public slots:
    void animation_end();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void setupUi();
    void layoutChildren();
    void updateFlight();

    int m_iWidth = 0;
    int m_iHeight = 0;
    QLabel *m_pWaitLabel = nullptr;
    QLabel *m_pEndLabel = nullptr;
    QLabel *m_pResultLabel = nullptr;
    QLabel *m_pCongratulationLabel = nullptr;
    QLabel *m_pWinnerLabel = nullptr;
    QLabel *m_pSuccessLabel = nullptr;
    QPushButton *m_pActionBtn = nullptr;
    std::array<QPropertyAnimation *, SegmentCount> m_segments{};
    QSequentialAnimationGroup *m_pLoop = nullptr;
    int m_iSquareCorners = 0;
    bool m_bAnimationWanted = false;
};
