/*
 * Draws one student's seat and runs its timed effects. Speaking and a raised hand share a single
 * overlay label: m_handUp decides which of them owns it, so speaking reports are ignored while the
 * hand is up. One timer steps the voice pictures, another lowers the hand, and a time line drives
 * the award frames through AwardPictures. The scale is fixed at construction and all geometry is
 * derived from it. clearSeat returns the tile to its starting state so that it can serve another
 * student.
 */
#include "media/StudentHeaderWidget.h"

#include "lobby/dialogs/ImageResources.h"
#include "lobby/dialogs/PlainText.h"
#include "media/AwardPictures.h"
#include "media/TileParts.h"

#include <QFontMetrics>
#include <QLabel>
#include <QTimeLine>
#include <QTimer>

namespace {

// %1 takes the corner radius. Half the side of the head picture turns the frame into a ring: 30
// for a side of 60 at scale 1.
const char SpeakingStyle[] =
    "QLabel{border:2px solid rgba(119,255,39,1);border-radius:%1px;background:rgba(0,0,0,50%);}";
const char HandUpStyle[] =
    "QLabel{border:2px solid rgba(255,203,85,1);border-radius:%1px;background:rgba(0,0,0,50%);}";

// With Qt::IgnoreAspectRatio the result is exactly side by side, stretched if need be. A path that
// cannot be loaded gives a null pixmap, which shows as nothing.
QPixmap squarePicture(const QString &path, int side, Qt::AspectRatioMode mode)
{
    return QPixmap(path).scaled(side, side, mode, Qt::SmoothTransformation);
}

} // namespace

StudentHeaderWidget::StudentHeaderWidget(float scale, QWidget *parent) : QWidget(parent), m_scale(scale)
{
    ImageResources::init();
    const float s = scale;
    m_width = scaled(61);
    m_height = scaled(94);
    setFixedSize(m_width, m_height);
    setAttribute(Qt::WA_TranslucentBackground);
    const int avatarSide = scaled(60);

    // The offset is centred first and truncated last: at scale 1 it is 0.5 and becomes 0, at scale
    // 2 it is 1.
    m_avatarLabel = TileParts::label(this, QStringLiteral("QLabel{border:none;background:rgba(0,0,0,0);}"),
                                     QRect(int((61 * s - 60 * s) * 0.5f), 0, avatarSide, avatarSide));
    m_avatarLabel->setObjectName(QStringLiteral("StudentHeaderWidget_Avatar"));
    showDefaultAvatar();

    // A child of the head picture, so its position counts from that picture's corner, as does the
    // overlay's.
    m_awardLabel =
        TileParts::label(m_avatarLabel, QStringLiteral("QLabel{border:none;background:rgba(0,0,0,0);}"),
                         QRect(0, 0, avatarSide, avatarSide));
    m_awardLabel->setObjectName(QStringLiteral("StudentHeaderWidget_Award"));
    m_awardLabel->hide();

    m_overlay = TileParts::label(m_avatarLabel, QString(), QRect(0, 0, avatarSide, avatarSide));
    m_overlay->setObjectName(QStringLiteral("StudentHeaderWidget_Overlay"));
    m_overlay->setAlignment(Qt::AlignCenter);
    // Hidden explicitly, which is the state timer_out asks for.
    m_overlay->hide();

    m_starBadge = TileParts::label(
        this, QStringLiteral("QLabel{border:none;background:#F9DDB9;border-radius:%1px;}").arg(radiusFor(18)),
        QRect(int((61 * s - 50 * s) * 0.5f), scaled(57), scaled(50), scaled(18)));
    m_starBadge->setObjectName(QStringLiteral("StudentHeaderWidget_StarBadge"));
    m_starIcon =
        TileParts::label(m_starBadge, QStringLiteral("QLabel{border:none;background:rgba(255,255,255,0);}"),
                         QRect(0, 1, scaled(18), scaled(18)));
    m_starIcon->setPixmap(squarePicture(QStringLiteral(":/Image/sixteen/student_icon_star.png"), scaled(18),
                                        Qt::IgnoreAspectRatio));
    m_starLabel = TileParts::label(
        m_starBadge, QStringLiteral("QLabel{background:rgba(255,255,255,0);color:#333333;border:none;}"),
        QRect(scaled(20), scaled(4), scaled(30), scaled(12)));
    m_starLabel->setObjectName(QStringLiteral("StudentHeaderWidget_StarCount"));
    m_starLabel->setFont(TileParts::font(scaled(12)));
    m_starLabel->setText(QStringLiteral("00"));
    m_starLabel->setAlignment(Qt::AlignCenter);

    // At scale 1 this gives x 49 (3.5 + 46, truncated) and y 52, the lower right corner of the
    // head picture.
    m_voiceBadge = TileParts::label(
        this, QString(),
        QRect(int((61 * s - 54 * s) * 0.5f + 46 * s), int(22 * s + 30 * s), scaled(14), scaled(14)));
    m_voiceBadge->setObjectName(QStringLiteral("StudentHeaderWidget_Voice"));
    m_voiceBadge->hide();
    setVoiceIcon(QStringLiteral(":/Image/sixteen/xszb_icon_voice.png"));

    m_nameLabel = TileParts::label(
        this,
        QStringLiteral("QLabel{background:#F9DDB9;border-radius:%1px;color:#333333;border:none;}")
            .arg(radiusFor(16)),
        QRect(0, int(94 * s - 16 * s), scaled(61), scaled(16)));
    m_nameLabel->setObjectName(QStringLiteral("StudentHeaderWidget_Name"));
    m_nameLabel->setFont(TileParts::font(scaled(10)));
    m_nameLabel->setAlignment(Qt::AlignCenter);
    // Kept as a member because clearSeat shows it again.
    m_placeholderName = tr("Student name");
    m_nameLabel->setText(m_placeholderName);

    m_voiceTimer = new QTimer(this);
    m_voiceTimer->setInterval(VoiceLevelMs);
    m_handTimer = new QTimer(this);
    m_handTimer->setInterval(HandUpMs);
    m_awardTimeLine = new QTimeLine(2320, this);
    // A single loop, so finished arrives after 2320 ms and the award is hidden.
    m_awardTimeLine->setLoopCount(1);

    connect(m_voiceTimer, &QTimer::timeout, this, &StudentHeaderWidget::timer_out);
    connect(m_handTimer, &QTimer::timeout, this, &StudentHeaderWidget::handup_timer_out);
    connect(m_awardTimeLine, &QTimeLine::frameChanged, this, &StudentHeaderWidget::on_frame_changed);
    connect(m_awardTimeLine, &QTimeLine::finished, this, &StudentHeaderWidget::animation_finished);
}

StudentHeaderWidget::~StudentHeaderWidget() = default;

void StudentHeaderWidget::showDefaultAvatar()
{
    m_avatarLabel->setPixmap(
        squarePicture(QStringLiteral(":/Image/sixteen/zb_img_txdi.png"), scaled(60), Qt::IgnoreAspectRatio));
}

void StudentHeaderWidget::clearSeat()
{
    // All running effects must end with the seat: a hand timer left going would lower the next
    // student's hand too early. Stopping a QTimeLine does not emit finished, so the award label
    // has to be hidden here.
    m_voiceTimer->stop();
    m_handTimer->stop();
    m_awardTimeLine->stop();
    m_awardLabel->hide();
    m_awardLabel->clear();
    m_overlay->hide();
    m_overlay->clear();
    m_overlay->setStyleSheet(QString());
    m_voiceLevel = 0;
    m_handUp = false;
    m_awardKind = 0;

    m_onStage = false;
    m_uid = NoUid;
    m_online = false;
    m_occupied = false;
    m_audioOpen = false;
    m_homePosition = QPoint();

    m_avatar = QPixmap();
    m_avatarIndex = 0;
    showDefaultAvatar();
    m_starCount = 0;
    // "00" marks a seat without a count yet; setStarCount(0) would show "0".
    m_starLabel->setText(QStringLiteral("00"));
    m_voiceBadge->hide();
    setVoiceIcon(QStringLiteral(":/Image/sixteen/xszb_icon_voice.png"));
    m_name.clear();
    m_nameLabel->setText(m_placeholderName);
    m_nameLabel->setToolTip(QString());
}

// The cast drops the fraction: at scale 1.25, 61 becomes 76 (from 76.25) and 94 becomes 117 (from
// 117.5).
int StudentHeaderWidget::scaled(float size) const
{
    return int(size * m_scale);
}

// Half the scaled height, written with six significant digits and cut at the point. A height of 18
// at scale 1.5 gives "13.5" and so 13. Because the text is rounded first, a float just under a
// whole number, such as 29.9999999, counts as 30, where a plain cast would give 29.
int StudentHeaderWidget::radiusFor(float height) const
{
    const QString text = QString::number(double(height * m_scale * 0.5f), 'g', 6);
    const int dot = text.indexOf(QLatin1Char('.'));
    return (dot < 0 ? text : text.left(dot)).toInt();
}

void StudentHeaderWidget::setStarCount(int count)
{
    m_starCount = count;
    m_starLabel->setText(QString::number(count));
}

void StudentHeaderWidget::setName(const QString &name)
{
    m_name = name;
    m_nameLabel->setFont(TileParts::font(scaled(10)));
    const QFontMetrics metrics(m_nameLabel->font());
    // The measuring uses the label's font, so the font is set before it. At scale 1 a name 80
    // pixels wide is over the limit of 75 and is elided to the label's 61; name() still returns it
    // whole.
    if (metrics.horizontalAdvance(name) > 75 * m_scale) {
        m_nameLabel->setText(metrics.elidedText(name, Qt::ElideRight, m_nameLabel->width()));
        m_nameLabel->setToolTip(PlainText::toolTip(name));
    } else {
        m_nameLabel->setText(name);
        // A reused seat must not show the previous student's name.
        m_nameLabel->setToolTip(QString());
    }
}

// The original picture is kept and only a scaled copy is shown. Expanding covers the whole square
// without distortion: 200 by 100 becomes 120 by 60 at scale 1, and the label clips the surplus.
void StudentHeaderWidget::setAvatar(const QString &picture, int index)
{
    m_avatar = QPixmap(picture);
    m_avatarIndex = index;
    const int side = scaled(60);
    m_avatarLabel->setPixmap(
        m_avatar.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
}

void StudentHeaderWidget::setVoiceIcon(const QString &picture)
{
    m_voiceBadge->setPixmap(squarePicture(picture, scaled(14), Qt::IgnoreAspectRatio));
}

void StudentHeaderWidget::setVoiceIconVisible(bool visible)
{
    m_voiceBadge->setVisible(visible);
}

void StudentHeaderWidget::setOverlay(const QString &styleSheet, const QString &picture, bool visible)
{
    // Volume reports repeat the same state twice a second: restyle only on a change.
    if (m_overlay->styleSheet() != styleSheet)
        m_overlay->setStyleSheet(styleSheet);
    m_overlay->setPixmap(QPixmap(picture));
    m_overlay->setVisible(visible);
}

// A repeated true restarts the 300 ms interval and puts the third voice picture back. With reports
// every 500 ms there is still time for a tick in between; reports closer than 300 ms would hold
// the picture still.
void StudentHeaderWidget::setSpeaking(bool on)
{
    if (m_handUp)
        return;
    if (on)
        m_voiceTimer->start();
    else
        m_voiceTimer->stop();
    setOverlay(QString::fromLatin1(SpeakingStyle).arg(radiusFor(60)),
               QStringLiteral(":/Image/sixteen/lszb_icon_voice3.png"), on);
}

// Raising an already raised hand starts the five seconds afresh. Lowering hides the overlay and
// starts the voice timer, which stops itself at its next tick unless setSpeaking(true) has shown
// the overlay by then.
void StudentHeaderWidget::setHandUp(bool up)
{
    m_handUp = up;
    if (up) {
        m_voiceTimer->stop();
        m_handTimer->start();
    } else {
        m_voiceTimer->start();
    }
    setOverlay(QString::fromLatin1(HandUpStyle).arg(radiusFor(60)),
               QStringLiteral(":/Image/sixteen/lszb_icon_uphands.png"), up);
}

// isHidden asks about the overlay's own state, so a tile inside a hidden room does not count as
// silent.
void StudentHeaderWidget::timer_out()
{
    // Nothing shows the level while the overlay is hidden; the next setSpeaking(true) starts again.
    if (m_overlay->isHidden()) {
        m_voiceTimer->stop();
        return;
    }
    // From level 0 the ticks show pictures 2, 3, 1 and so on. The level is not reset when speech
    // stops, so the next speech continues the cycle.
    ++m_voiceLevel;
    m_overlay->setPixmap(
        QPixmap(QStringLiteral(":/Image/sixteen/lszb_icon_voice%1.png").arg(m_voiceLevel % 3 + 1)));
}

void StudentHeaderWidget::handup_timer_out()
{
    // The timer repeats, so without this it would lower the hand again every five seconds.
    m_handTimer->stop();
    setHandUp(false);
    m_voiceTimer->start();
}

void StudentHeaderWidget::playAward(int kind)
{
    // Stored before play, since on_frame_changed reads the kind for every frame, even one that
    // comes during the call.
    m_awardKind = kind;
    AwardPictures::play(m_awardLabel, m_awardTimeLine);
}

void StudentHeaderWidget::on_frame_changed(int index)
{
    const int side = scaled(60);
    AwardPictures::showFrame(m_awardLabel, m_awardKind, index, QSize(side, side));
}

void StudentHeaderWidget::animation_finished()
{
    m_awardLabel->hide();
}
