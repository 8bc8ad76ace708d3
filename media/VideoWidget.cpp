/*
 * Builds one participant's tile from child widgets and places them by hand for the tile's size and
 * display mode. The constructor creates the children, and most setters then change just a text, a
 * picture or a visibility. A resize stores the new size and runs layoutForSize; in modes 1 and 2
 * both that path and setDisplayMode end in applyBadgeLayout, each with its own table of positions.
 * An award goes from playAward through the time line to on_frame_changed, and ends in
 * animation_finished, which hides the picture and tells the rooms.
 */
#include "media/VideoWidget.h"

#include "lobby/dialogs/ImageResources.h"
#include "media/AwardPictures.h"
#include "media/ImageVideo.h"
#include "media/TileParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QTimeLine>

namespace {

const char VoicePicture[] = ":/Image/classroom/student_icon_voice.png";
const char BrushPicture[] = ":/Image/classroom/student_icon_brush.png";
const char TransparentBadge[] = "QLabel{border:none;background: transparent;}";

// Where the star pill, the voice and pen badges and the name go in display modes 1 (pictures)
// and 2 (dots), after a resize and after setDisplayMode; x and y count from the right and bottom
// edges where negative.
struct BadgeLayout
{
    QRect star;
    const char *starStyle;
    QRect voice;
    const char *voiceDot; // null: the voice picture
    QRect pen;
    const char *penDot; // null: the brush picture
    int nameBottom;     // the name's y is the height minus this
    const char *nameStyle;
};

// Entry 0 is for mode 1 and entry 1 for mode 2. The name is 20 or 18 pixels high, so a nameBottom
// of 36 or 30 leaves 16 or 12 pixels free below it.
const BadgeLayout ResizeLayouts[2] = {
    {QRect(-55, 5, 50, 20), "QWidget {border:none;border-radius: 10px;background:rgba(255,255,255,50%);}",
     QRect(-30, 63, 14, 14), nullptr, QRect(-30, 83, 14, 14), nullptr, 36,
     "QLabel {border:none;background:rgba(255,255,255,50%);color:#333333;border-radius:10px;}"},
    {QRect(-56, 15, 41, 18), "QWidget {border:none;border-radius: 9px;background:rgba(255,255,255,50%);}",
     QRect(-25, 43, 8, 8), "QLabel {border:none;border-radius: 4px;background:#69D42A;}",
     QRect(-25, 55, 8, 8), "QLabel {border:none;border-radius: 4px;background:rgba(255,198,23,1);}", 30,
     "QLabel {border:none;background:rgba(255,255,255,50%);color:#333333;border-radius:9px;}"},
};

// Same order as ResizeLayouts but with other places: in mode 1 the star pill has y 25 here and y 5
// there, so the table applied last decides where it sits.
const BadgeLayout ModeLayouts[2] = {
    {QRect(-84, 25, 45, 20), "QWidget {border-radius:10px;border:none;background:rgba(255,255,255, 50%);}",
     QRect(-30, 63, 14, 14), nullptr, QRect(-30, 83, 14, 14), nullptr, 38,
     "QLabel {background:rgba(255,255,255,50%);color: #333333;border: none;border-radius: 10px;}"},
    {QRect(-56, 18, 41, 18), "QWidget {border-radius:9px;border:none;background:rgba(255,255,255,50%);}",
     QRect(-28, 63, 8, 8), "QLabel {border-radius:4px;border:none;background:#69D42A;}", QRect(-28, 83, 8, 8),
     "QLabel {border-radius: 4px;border: none;background:rgba(255,198,23,1);}", 30,
     "QLabel {background:rgba(255,255,255,50%);color:#333333;border:none;border-radius: 9px;}"},
};

// Turns a table x, negative from the right edge, into a tile x; y is kept. With a width of 200, x
// -55 becomes 145, and a pill 50 wide ends 5 pixels before the edge.
QRect fromRight(const QRect &rect, int width)
{
    return QRect(width + rect.x(), rect.y(), rect.width(), rect.height());
}

} // namespace

// Qt stacks siblings in the order they are created, so the video and the placeholder come first
// and the badges, names and award lie over them. A new child's place in this order decides what it
// covers.
VideoWidget::VideoWidget(int displayMode, int width, int height, QWidget *parent)
    : QWidget(parent), m_displayMode(displayMode), m_width(width), m_height(height), m_normalWidth(width),
      m_normalHeight(height)
{
    ImageResources::init();
    const int w = width, h = height;
    const bool dots = displayMode == 2;

    m_video = new ImageVideo(displayMode, this);
    m_video->setObjectName(QStringLiteral("VideoWidget_Video"));
    m_video->setFixedSize(w, h);
    // Matches setVideoVisible(false): the placeholder is seen until a room turns the video on.
    m_video->hide();

    m_placeholder =
        TileParts::label(this, QStringLiteral("QLabel{background:#ffffff;border:none;border-radius:10px;}"));
    m_placeholder->setObjectName(QStringLiteral("VideoWidget_Placeholder"));
    m_placeholder->setFixedSize(w, h);
    m_placeholder->setAlignment(Qt::AlignCenter);
    m_placeholder->setFont(TileParts::font(16));
    m_placeholder->setPixmap(QPixmap(QStringLiteral(":/Image/chatroom/student_video_icon_3.png")));

    m_likeBadge = TileParts::label(
        this, QStringLiteral("QLabel{background:rgba(255,255,255,50%);border-radius:10px;border:none;}"),
        QRect(w - 55, 5, 50, 20));
    m_likeBadge->setObjectName(QStringLiteral("VideoWidget_LikeBadge"));
    m_likeBadge->hide();
    // No pointer is kept to the icon; it belongs to the like badge and is shown, hidden and moved
    // with it.
    TileParts::label(m_likeBadge,
                     QStringLiteral("QLabel{border:none;background:transparent;"
                                    "border-image:url(:/Image/BigClass/ic_zan.png);}"),
                     QRect(5, 4, 12, 12));
    m_likeCount = TileParts::label(
        m_likeBadge, QStringLiteral("QLabel{background:rgba(255,255,255,0);color: #333333;border:none;}"),
        QRect(20, 2, 30, 15));
    m_likeCount->setObjectName(QStringLiteral("VideoWidget_LikeCount"));
    m_likeCount->setFont(TileParts::font(10));
    m_likeCount->setText(QStringLiteral("x0"));

    m_starPill = new QWidget(this);
    m_starPill->setObjectName(QStringLiteral("VideoWidget_StarPill"));
    auto *pillLayout = new QHBoxLayout(m_starPill);
    pillLayout->setContentsMargins(6, 0, 4, 0);
    pillLayout->setSpacing(2);
    QLabel *starIcon =
        TileParts::label(m_starPill, QStringLiteral("QLabel{border:none;background:rgba(0,0,0,0);}"));
    starIcon->setFixedSize(12, 12);
    starIcon->setPixmap(QPixmap(QStringLiteral(":/Image/classroom/14x14.png"))
                            .scaled(12, 12, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    m_starLabel = TileParts::label(
        m_starPill, QStringLiteral("QLabel{border:none;background:rgba(0,0,0,0);color: #333333;}"));
    m_starLabel->setObjectName(QStringLiteral("VideoWidget_StarCount"));
    m_starLabel->setFont(TileParts::font(10));
    m_starLabel->setText(QStringLiteral("x0"));
    pillLayout->addWidget(starIcon);
    // The stretch gives the count what the icon leaves: in a pill 50 wide, 50 - 6 - 4 - 12 - 2 =
    // 26 pixels.
    pillLayout->addWidget(m_starLabel, 1);
    m_starPill->hide();

    m_signalBadge = TileParts::label(this, QString::fromLatin1(TransparentBadge), QRect(w - 30, 37, 14, 14));
    m_signalBadge->setObjectName(QStringLiteral("VideoWidget_SignalBadge"));
    m_signalBadge->setPixmap(QPixmap(QStringLiteral(":/Image/sixteen/zb_signal_perfect.png")));

    m_voiceBadge = TileParts::label(this, QString());
    m_voiceBadge->setObjectName(QStringLiteral("VideoWidget_VoiceBadge"));
    m_penBadge = TileParts::label(this, QString());
    m_penBadge->setObjectName(QStringLiteral("VideoWidget_PenBadge"));
    // Until the first layout: the voice and pen badges in one column at the right.
    const BadgeLayout &first = ResizeLayouts[dots ? 1 : 0];
    // Modes other than 2 start with pictures. Dots start at w - 30, while ResizeLayouts has them
    // at w - 25, so the first resize moves them 5 pixels to the right.
    setBadge(m_voiceBadge, QRect(w - 30, dots ? 43 : 63, first.voice.width(), first.voice.height()),
             first.voiceDot, QString::fromLatin1(VoicePicture));
    setBadge(m_penBadge, QRect(w - 30, dots ? 55 : 83, first.pen.width(), first.pen.height()), first.penDot,
             QString::fromLatin1(BrushPicture));
    m_voiceBadge->hide();
    m_penBadge->hide();

    m_caption = TileParts::label(this, QString());
    m_caption->setObjectName(QStringLiteral("VideoWidget_Caption"));
    m_caption->setFont(TileParts::font(12));
    m_caption->setText(QStringLiteral("Name"));
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->resize(80, 20);
    m_caption->hide();

    m_name = TileParts::label(this, QString());
    m_name->setObjectName(QStringLiteral("VideoWidget_Name"));
    m_name->setFont(TileParts::font(dots ? 10 : 12));
    m_name->setText(tr("Student name"));
    m_name->setAlignment(Qt::AlignCenter);
    m_name->resize(80, dots ? 18 : 20);
    m_name->hide();

    m_pkBadge =
        TileParts::label(this, QStringLiteral("QLabel {border:none;border: none;background: rgba(0,0,0,0);}"),
                         QRect(10, 0, 24, 27));
    m_pkBadge->setObjectName(QStringLiteral("VideoWidget_PkBadge"));
    m_pkBadge->hide();

    // The 20 pixel margin on each side gives the same w - 40 by h - 40 that on_frame_changed
    // passes for the picture; change them together with layoutForSize.
    m_award = TileParts::label(this, QStringLiteral("QLabel{background: #00000000;border:none;}"),
                               QRect(20, 20, w - 40, h - 40));
    m_award->setObjectName(QStringLiteral("VideoWidget_Award"));
    m_award->setAlignment(Qt::AlignCenter);
    m_award->hide();

    m_awardTimeLine = new QTimeLine(2320, this);
    m_awardTimeLine->setLoopCount(1);
    connect(m_awardTimeLine, &QTimeLine::frameChanged, this, &VideoWidget::on_frame_changed);
    connect(m_awardTimeLine, &QTimeLine::finished, this, &VideoWidget::animation_finished);

    // The first layout comes with the resize event when the tile is shown.
    resize(w, h);
}

// Just remembers a size for callers to read back; the tile itself is not resized.
void VideoWidget::setNormalSize(int width, int height)
{
    m_normalWidth = width;
    m_normalHeight = height;
}

// The number is kept beside the text because starCount() returns it; the like count exists just as
// label text.
void VideoWidget::setStarCount(int count)
{
    m_starCount = count;
    m_starLabel->setText(QStringLiteral("x") + QString::number(count));
}

void VideoWidget::setLikeCount(int count)
{
    m_likeCount->setText(tr("x%1").arg(count));
}

void VideoWidget::setLikeBadgeVisible(bool visible)
{
    m_likeBadge->setVisible(visible);
}

// The label's text is the one store of the name, so whatever setName wrote comes back unchanged.
QString VideoWidget::name() const
{
    return m_name ? m_name->text() : QString();
}

void VideoWidget::setName(const QString &name)
{
    m_name->setText(name);
}

void VideoWidget::setCaption(const QString &caption)
{
    m_caption->setText(caption);
}

// A resize in mode 0 hides this badge and the pen badge again; in modes 1 and 2 a new layout
// leaves their visibility alone.
void VideoWidget::setVoiceBadgeVisible(bool visible)
{
    m_voiceBadge->setVisible(visible);
}

void VideoWidget::setPenBadgeVisible(bool visible)
{
    m_penBadge->setVisible(visible);
}

void VideoWidget::setSignalBadgeVisible(bool visible)
{
    m_signalBadge->setVisible(visible);
}

void VideoWidget::setSignalQuality(int quality)
{
    static const char *const pictures[] = {":/Image/sixteen/zb_signal_perfect.png",
                                           ":/Image/sixteen/zb_signal_good.png",
                                           ":/Image/sixteen/zb_signal_bad.png"};
    // Keeps the index below within 0 to 2; quality 2, for example, picks pictures[1], the "good"
    // picture.
    if (quality < 1 || quality > 3)
        return;
    m_signalBadge->setPixmap(QPixmap(QString::fromLatin1(pictures[quality - 1])));
}

// The two lie on the same area, so exactly one of them is switched on at a time.
void VideoWidget::setVideoVisible(bool on)
{
    m_video->setVisible(on);
    m_placeholder->setVisible(!on);
}

void VideoWidget::setVideoBlanked(bool on)
{
    m_video->setBlanked(on);
}

void VideoWidget::setFaceCheckRunning(bool on)
{
    m_video->setFaceCheckRunning(on);
}

// The style is reset as well, since a dot's coloured background would otherwise stay behind the
// picture.
void VideoWidget::setBadgePicture(QLabel *badge, const QString &picture)
{
    badge->setStyleSheet(QString::fromLatin1(TransparentBadge));
    badge->setPixmap(QPixmap(picture));
}

void VideoWidget::setBadge(QLabel *badge, const QRect &geometry, const char *dotStyle, const QString &picture)
{
    badge->setGeometry(geometry);
    if (dotStyle) {
        // Removes a picture left from mode 1, which would otherwise be drawn over the dot.
        badge->clear();
        badge->setStyleSheet(QString::fromLatin1(dotStyle));
    } else {
        setBadgePicture(badge, picture);
    }
}

// Any mode but 2 would get the picture layout, so callers check for mode 1 or 2 first. After a
// resize to 200 x 150 in mode 1, the star pill lands at (145, 5) and the name at (60, 114), from
// (200 - 80) / 2 and 150 - 36.
void VideoWidget::applyBadgeLayout(bool afterResize)
{
    const BadgeLayout &layout = (afterResize ? ResizeLayouts : ModeLayouts)[m_displayMode == 2 ? 1 : 0];
    const int w = m_width, h = m_height;
    m_starPill->setGeometry(fromRight(layout.star, w));
    m_starPill->setStyleSheet(QString::fromLatin1(layout.starStyle));
    setBadge(m_voiceBadge, fromRight(layout.voice, w), layout.voiceDot, QString::fromLatin1(VoicePicture));
    setBadge(m_penBadge, fromRight(layout.pen, w), layout.penDot, QString::fromLatin1(BrushPicture));
    const bool dots = m_displayMode == 2;
    m_name->setFont(TileParts::font(dots ? 10 : 12));
    m_name->setGeometry((w - 80) / 2, h - layout.nameBottom, 80, dots ? 18 : 20);
    m_name->setStyleSheet(QString::fromLatin1(layout.nameStyle));
}

void VideoWidget::setDisplayMode(int mode)
{
    m_displayMode = mode;
    m_video->setDisplayMode(mode);
    // Other modes leave the badges as they are; for mode 0 the hiding comes with the next resize.
    // The PK picture below is refreshed for every mode, because its size depends on the mode too.
    if (mode == 1 || mode == 2)
        applyBadgeLayout(false);
    showPkBadgePicture();
}

// The team is stored so that a later mode change can load its picture in the other size.
void VideoWidget::setPkTeam(const QString &colour)
{
    m_pkTeam = colour;
    showPkBadgePicture();
    m_pkBadge->show();
}

void VideoWidget::showPkBadgePicture()
{
    // The comparison is exact and case-sensitive: any other text, an empty one included, gives the
    // blue picture.
    const bool red = m_pkTeam == QLatin1String("red");
    // Mode 1 has the large 39 x 41 badge, the other modes the small 24 x 27 one. Visibility is not
    // touched, so a mode change before a team is set does not bring the badge up.
    if (m_displayMode == 1) {
        m_pkBadge->setGeometry(10, 0, 39, 41);
        m_pkBadge->setPixmap(QPixmap(red ? QStringLiteral(":/Image/chatroom/icon_pk_red.png")
                                         : QStringLiteral(":/Image/chatroom/icon_pk_blue.png")));
    } else {
        m_pkBadge->setGeometry(10, 0, 24, 27);
        m_pkBadge->setPixmap(QPixmap(red ? QStringLiteral(":/Image/chatroom/icon_pk_red2.png")
                                         : QStringLiteral(":/Image/chatroom/icon_pk_blue2.png")));
    }
}

void VideoWidget::playAward(int kind)
{
    // Stored before the start because on_frame_changed reads the kind anew for each frame.
    m_awardKind = kind;
    AwardPictures::play(m_award, m_awardTimeLine);
}

void VideoWidget::on_frame_changed(int frame)
{
    // The size is worked out per frame, so after a resize in mid-award the next frame already
    // fits; a 200 x 150 tile gives 160 x 110.
    AwardPictures::showFrame(m_award, m_awardKind, frame, QSize(m_width - 40, m_height - 40));
}

void VideoWidget::animation_finished()
{
    // Hidden before the signal goes out: a slot that starts the next award at once would otherwise
    // have its label hidden again.
    m_award->hide();
    emit sigAnimationFinished();
}

void VideoWidget::resizeEvent(QResizeEvent *event)
{
    // The size must be stored before layoutForSize, which reads these fields and not the event.
    m_width = event->size().width();
    m_height = event->size().height();
    layoutForSize();
    QWidget::resizeEvent(event);
}

void VideoWidget::layoutForSize()
{
    const int w = m_width, h = m_height;
    // The constructor fixed the size of both children, so a plain resize would be held to the old
    // limits; the fixed size itself has to change.
    m_video->setFixedSize(w, h);
    m_placeholder->setFixedSize(w, h);
    // The corner badges and the award keep their places relative to the tile's size.
    m_likeBadge->move(w - 55, 5);
    m_signalBadge->move(w - 30, 37);
    m_award->setGeometry(20, 20, w - 40, h - 40);
    // Modes outside 0 to 2 pass both branches and keep their last badge layout.
    if (m_displayMode == 0) {
        m_starPill->hide();
        m_voiceBadge->hide();
        m_penBadge->hide();
        m_name->hide();
    } else if (m_displayMode == 1 || m_displayMode == 2) {
        applyBadgeLayout(true);
    }
}
