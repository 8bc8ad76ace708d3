#pragma once

#include <QRect>
#include <QString>
#include <QWidget>

#include <sys/types.h>

class ImageVideo;
class QLabel;
class QTimeLine;

// The seat of one participant in the classroom windows: the video (or a placeholder picture
// while there is none), name, star and like counters, voice, pen and signal badges, a PK team
// badge and a ten-frame award animation. The rooms set everything; the tile only shows it and
// keeps the seat values they look tiles up by.
//
// Display modes: 1 lays the badges out as 14 x 14 pictures, 2 as 8 x 8 coloured dots; in mode 0
// a resize hides the star pill, the voice and pen badges and the name.
class VideoWidget : public QWidget
{
    Q_OBJECT

public:
    static constexpr uid_t NoUid = uid_t(-1);

    VideoWidget(int displayMode, int width, int height, QWidget *parent = nullptr);

    // The video surface that the rooms bind to a user's video.
    ImageVideo *imageVideo() const { return m_video; }

    uid_t uid() const { return m_uid; }
    void setUid(uid_t uid) { m_uid = uid; }
    bool isOccupied() const { return m_occupied; }
    void setOccupied(bool occupied) { m_occupied = occupied; }
    bool isAudioOpen() const { return m_audioOpen; }
    void setAudioOpen(bool open) { m_audioOpen = open; }
    QRect homeGeometry() const { return m_homeGeometry; }
    void setHomeGeometry(const QRect &rect) { m_homeGeometry = rect; }
    int normalWidth() const { return m_normalWidth; }
    int normalHeight() const { return m_normalHeight; }
    void setNormalSize(int width, int height);
    int seatIndex() const { return m_seatIndex; }
    void setSeatIndex(int index) { m_seatIndex = index; }

    int starCount() const { return m_starCount; }
    void setStarCount(int count);
    void setLikeCount(int count);
    void setLikeBadgeVisible(bool visible);

    int displayMode() const { return m_displayMode; }
    void setDisplayMode(int mode);

    QString name() const;
    void setName(const QString &name);
    void setCaption(const QString &caption);

    void setVoiceBadgeVisible(bool visible);
    void setPenBadgeVisible(bool visible);
    void setSignalBadgeVisible(bool visible);
    // 1 best, 2 middle, 3 worst; other values keep the picture.
    void setSignalQuality(int quality);

    void setVideoVisible(bool on);
    void setVideoBlanked(bool on);
    void setFaceCheckRunning(bool on);

    QString pkTeam() const { return m_pkTeam; }
    void setPkTeam(const QString &colour);

    int awardKind() const { return m_awardKind; }
    // Shows the award label and plays frames 0 to 9 of the kind; a call while one runs
    // keeps the running time line and shows the new kind's pictures from the next frame.
    void playAward(int kind);

signals:
    void sigAnimationFinished();
    // Declared for the rooms; the tile emits none of these.
    void sigControlVideo(bool on);
    void sigControlAudio(bool on);
    void sigControlPen(bool on);
    void sigSendAward();
    void sigDoubleClicked(const QString &text);

public slots:
    void on_frame_changed(int frame);
    void animation_finished();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutForSize();
    void showPkBadgePicture();
    void setBadgePicture(QLabel *badge, const QString &picture);
    void setBadge(QLabel *badge, const QRect &geometry, const char *dotStyle, const QString &picture);
    // Star pill, voice and pen badges and name for display mode 1 or 2.
    void applyBadgeLayout(bool afterResize);

    int m_displayMode;
    int m_width;
    int m_height;
    int m_normalWidth;
    int m_normalHeight;
    int m_seatIndex = -1;
    bool m_occupied = false;
    uid_t m_uid = NoUid;
    bool m_audioOpen = false;
    QString m_pkTeam;
    QRect m_homeGeometry;
    int m_starCount = 0;
    int m_awardKind = 0;

    ImageVideo *m_video;
    QLabel *m_placeholder;
    QLabel *m_likeBadge;
    QLabel *m_likeCount;
    QWidget *m_starPill;
    QLabel *m_starLabel;
    QLabel *m_signalBadge;
    QLabel *m_voiceBadge;
    QLabel *m_penBadge;
    QLabel *m_caption;
    QLabel *m_name;
    QLabel *m_pkBadge;
    QLabel *m_award;
    QTimeLine *m_awardTimeLine;
};
