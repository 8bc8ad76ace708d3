#pragma once

#include <QList>
#include <QPointer>
#include <QRect>
#include <QWidget>

class AnimationLabel;
class ImageVideo;
class QHBoxLayout;
class QLabel;
class QListWidget;
class QPropertyAnimation;
class QPushButton;
class QTimeLine;

// The video page of the large-class room: the teacher's video over the whole page, the own
// camera in an inset, capsules for the teacher (name, likes) and the student (head picture,
// name, stars, score), the number of students present with a foldable column of their head
// pictures, and three award steps the room plays one after the other: a burst in the middle,
// a reward picture flying into the star counter, and a pulse of the star icon.
class VideoWidgetLarge : public QWidget
{
    Q_OBJECT

public:
    static constexpr int BurstSide = 266;
    static constexpr int BurstMs = 2000;
    static constexpr int FlightMs = 1200;
    static constexpr int PulseMs = 1000;

    VideoWidgetLarge(int width, int height, QWidget *parent = nullptr);
    ~VideoWidgetLarge() override;

    // The teacher's video (display mode 3) and the own inset (display mode 1).
    ImageVideo *videoFrame() const { return m_videoFrame; }
    ImageVideo *imageVideo() const { return m_imageVideo; }

    // Shows the inset video and hides its placeholder, or the reverse.
    void setVideoVisible(bool on);
    // The teacher's name, elided to its label.
    void setName(const QString &name);
    QString name() const;
    // The student's name.
    void setCaption(const QString &caption);
    void setRankIcon(int picture);
    void setStarCount(int count);
    void setLikeCount(int count);
    void setScore(int score);
    // The head pictures of the students present, in seat order.
    void setIconList(const QList<int> &pictures);
    // The student's stars, likes, score, head picture and the students' pictures as a new tile
    // shows them.
    void clearCounts();

    // 1: the burst shows the boom pictures; otherwise the award pictures of the kind. Applies
    // from the burst's next frame.
    void setBurstStyle(int style);
    int burstStyle() const { return m_burstStyle; }
    int awardKind() const { return m_awardKind; }
    // Burst of the award kind over BurstMs; sigAniFinished at its end. A call while a burst runs
    // only changes the kind: the burst still ends BurstMs after it began.
    void playBurst(int kind);
    // The stored kind's reward flying into the star counter; sigAniReduceFinished at its end.
    // A call while one flies starts it again from the middle.
    void playAwardFrame();
    // A pulse of the star icon; sigAniShakeFinished at its end. A call during a pulse starts it
    // again from the icon's rest rectangle.
    void playShake();

signals:
    void sigAniFinished();
    void sigAniReduceFinished();
    void sigAniShakeFinished();

public slots:
    void slotPic(int iIndex);
    void slotFinished();
    void slotAniReduceFinished();
    void slotAniShakeFinished();
    void slotBtn(bool bChecked);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ImageVideo *m_videoFrame;
    ImageVideo *m_imageVideo;
    QLabel *m_insetPlaceholder;
    QWidget *m_teacherCapsule;
    QLabel *m_teacherIcon;
    QLabel *m_teacherName;
    QLabel *m_likeIcon;
    QLabel *m_likeCount;
    QWidget *m_studentCapsule;
    QLabel *m_studentName;
    QLabel *m_starIcon;
    QLabel *m_starCount;
    QLabel *m_headPicture;
    QLabel *m_scoreIcon;
    QLabel *m_score;
    int m_width;
    int m_height;
    AnimationLabel *m_burstLabel;
    QTimeLine *m_burstTimeLine;
    int m_burstStyle = 0;
    int m_awardKind = 0;
    // One label for every flying reward, made on the first flight.
    QLabel *m_awardFrameLabel = nullptr;
    QLabel *m_peopleCapsule;
    QLabel *m_peopleIcon;
    QLabel *m_peopleCount;
    QPushButton *m_foldButton;
    QHBoxLayout *m_peopleLayout;
    QListWidget *m_headList;

    QRect m_starIconRest;
    QPointer<QPropertyAnimation> m_flight;
    QPointer<QPropertyAnimation> m_pulse;
};
