#pragma once

#include <QPixmap>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <sys/types.h>

class QLabel;
class QTimeLine;
class QTimer;

// The seat of one student in the sixteen-seat and large-class rooms: head picture, star count,
// name, voice badge, a speaking indicator, a raised hand that the tile lowers itself after five
// seconds, and a ten-frame award over the head picture. It also keeps the seat values the rooms
// look seats up by (uid, occupied, online, on stage, audio open, home position); setting those
// changes nothing on screen. Every size is the design size times the scale, truncated.
class StudentHeaderWidget : public QWidget
{
    Q_OBJECT

public:
    static constexpr uid_t NoUid = uid_t(-1);
    static constexpr int HandUpMs = 5000;
    static constexpr int VoiceLevelMs = 300;

    explicit StudentHeaderWidget(float scale, QWidget *parent = nullptr);
    ~StudentHeaderWidget() override;

    uid_t uid() const { return m_uid; }
    void setUid(uid_t uid) { m_uid = uid; }
    bool isOccupied() const { return m_occupied; }
    void setOccupied(bool occupied) { m_occupied = occupied; }
    bool isOnline() const { return m_online; }
    void setOnline(bool online) { m_online = online; }
    bool isOnStage() const { return m_onStage; }
    void setOnStage(bool onStage) { m_onStage = onStage; }
    bool isAudioOpen() const { return m_audioOpen; }
    void setAudioOpen(bool open) { m_audioOpen = open; }
    QPoint homePosition() const { return m_homePosition; }
    void setHomePosition(const QPoint &position) { m_homePosition = position; }

    int starCount() const { return m_starCount; }
    void setStarCount(int count);
    QString name() const { return m_name; }
    // Shows the name, elided with the whole name as tool tip when it is wider than 75 x scale.
    void setName(const QString &name);
    QPixmap avatar() const { return m_avatar; }
    int avatarIndex() const { return m_avatarIndex; }
    void setAvatar(const QString &picture, int index);
    void setVoiceIcon(const QString &picture);
    void setVoiceIconVisible(bool visible);

    // Unless the hand is up: the green border and the three voice-level pictures in turn.
    void setSpeaking(bool on);
    bool isHandUp() const { return m_handUp; }
    // The orange border and the hand; lowered by the tile itself after five seconds.
    void setHandUp(bool up);
    int awardKind() const { return m_awardKind; }
    // Plays frames 0 to 9 of the kind's pictures (sets hold 1 to 9); a call while one runs
    // keeps the running time line and shows the new kind from the next frame.
    void playAward(int kind);

    float scale() const { return m_scale; }

    // The tile as built: no member, every flag off, the home at (0, 0), the default head picture,
    // no stars, the placeholder name, no badge, indicator or award (a room frees its seats with it
    // between classes).
    void clearSeat();

public slots:
    void timer_out();
    void handup_timer_out();
    void animation_finished();
    void on_frame_changed(int index);

private:
    int scaled(float size) const;
    void showDefaultAvatar();
    // A corner radius for a height, as the design's style sheets write it.
    int radiusFor(float height) const;
    void setOverlay(const QString &styleSheet, const QString &picture, bool visible);

    QLabel *m_avatarLabel;
    QLabel *m_starBadge;
    QLabel *m_starIcon;
    QLabel *m_starLabel;
    QLabel *m_voiceBadge;
    QLabel *m_nameLabel;
    QLabel *m_overlay;
    QTimer *m_voiceTimer;
    QTimer *m_handTimer;
    QTimeLine *m_awardTimeLine;
    QLabel *m_awardLabel;

    bool m_onStage = false;
    uid_t m_uid = NoUid;
    bool m_online = false;
    int m_width;
    int m_height;
    int m_voiceLevel = 0;
    bool m_handUp = false;
    int m_starCount = 0;
    float m_scale;
    bool m_occupied = false;
    QPoint m_homePosition;
    bool m_audioOpen = false;
    QPixmap m_avatar;
    QString m_name;
    QString m_placeholderName;
    int m_avatarIndex = 0;
    int m_awardKind = 0;
};
