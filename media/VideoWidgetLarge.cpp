/*
 * Shows a large main video with two capsules of names and counters over it, an inset video at the
 * right and a list of small pictures that can be folded away. The setters write straight into the
 * labels, which hold the shown values. Three animations run independently: playBurst steps through
 * pictures in the middle, playAwardFrame shrinks one picture towards the star counter, and
 * playShake pulses the star icon. Each reports its end with its own signal. playAwardFrame takes
 * no kind of its own but uses the one playBurst stores, so playBurst belongs before it.
 */
#include "media/VideoWidgetLarge.h"

#include "lobby/dialogs/ImageResources.h"
#include "media/AnimationLabel.h"
#include "media/AwardPictures.h"
#include "media/ImageVideo.h"
#include "media/TileParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTimeLine>

namespace {

// The radius is half of the capsules' height of 50, which makes the ends round. The QWidget
// selector also reaches the labels inside, so these set a clear background of their own.
const char CapsuleStyle[] = "QWidget {background:rgba(2,52,90,30%);border-radius:25px;border:none;}";
const char ClearIconStyle[] = "QLabel {background:rgba(255,255,255,0);}";

// The geometry is relative to the capsule, not to the whole view; the same holds for capsuleIcon.
QLabel *capsuleText(QWidget *capsule, const QString &styleSheet, const QString &text, const QRect &geometry)
{
    QLabel *label = TileParts::label(capsule, styleSheet, geometry);
    label->setFont(TileParts::font(14));
    label->setText(text);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

// A plain QWidget paints its style sheet background by itself; a subclass in its place would need
// painting code for that.
QWidget *capsule(QWidget *parent, const QRect &geometry)
{
    auto *capsule = new QWidget(parent);
    capsule->setGeometry(geometry);
    capsule->setStyleSheet(QString::fromLatin1(CapsuleStyle));
    return capsule;
}

// A picture in a capsule, scaled (fast) to the label when scaled is set.
QLabel *capsuleIcon(QWidget *capsule, const QRect &geometry, const QString &picture, bool scaled)
{
    QLabel *label = TileParts::label(capsule, QString::fromLatin1(ClearIconStyle), geometry);
    QPixmap pixmap(picture);
    if (scaled)
        pixmap = pixmap.scaled(geometry.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    label->setPixmap(pixmap);
    return label;
}

} // namespace

// The children are placed once, from the width and height given here. The constructor does not
// resize the widget itself, so its owner has to give it the matching size.
VideoWidgetLarge::VideoWidgetLarge(int width, int height, QWidget *parent)
    : QWidget(parent), m_width(width), m_height(height)
{
    ImageResources::init();
    const int w = width, h = height;

    m_videoFrame = new ImageVideo(3, this);
    m_videoFrame->setObjectName(QStringLiteral("VideoWidgetLarge_VideoFrame"));
    // The top 32 pixels stay free and show the black of paintEvent: with a height of 720 the video
    // gets 688.
    m_videoFrame->setFixedSize(w, h - 32);
    m_videoFrame->move(0, 32);

    m_teacherCapsule = capsule(this, QRect(15, 45, 180, 50));
    m_teacherIcon = capsuleIcon(m_teacherCapsule, QRect(5, 10, 30, 30),
                                QStringLiteral(":/Image/BigClass/tx_img_teacher.png"), true);
    m_teacherName =
        capsuleText(m_teacherCapsule,
                    QStringLiteral("QLabel {background:rgba(255,255,255,0);color:#FFFFFF;border:none;}"),
                    QStringLiteral("老师名字"), QRect(38, 15, 80, 20));
    m_teacherName->setObjectName(QStringLiteral("VideoWidgetLarge_TeacherName"));
    m_likeIcon = capsuleIcon(m_teacherCapsule, QRect(108, 15, 20, 20),
                             QStringLiteral(":/Image/BigClass/ic_zan.png"), false);
    m_likeCount =
        capsuleText(m_teacherCapsule,
                    QStringLiteral("QLabel {background:rgba(255,255,255,0);color:#FFFFFF;border:none;}"),
                    QStringLiteral("x0"), QRect(134, 15, 40, 20));
    m_likeCount->setObjectName(QStringLiteral("VideoWidgetLarge_LikeCount"));

    // Begins 10 pixels after the teacher's capsule, which ends at 15 + 180 = 195.
    m_studentCapsule = capsule(this, QRect(205, 45, 270, 50));
    m_headPicture =
        capsuleIcon(m_studentCapsule, QRect(5, 10, 30, 30), QStringLiteral(":/Image/sixteen/1.png"), true);
    m_headPicture->setObjectName(QStringLiteral("VideoWidgetLarge_HeadPicture"));
    m_studentName =
        capsuleText(m_studentCapsule,
                    QStringLiteral("QLabel {background:rgba(255,255,255,0);border:none;color:#ffffff;}"),
                    QStringLiteral("学生名字"), QRect(38, 15, 80, 20));
    m_studentName->setObjectName(QStringLiteral("VideoWidgetLarge_StudentName"));
    m_starIcon = TileParts::label(
        m_studentCapsule,
        QStringLiteral(
            "QLabel{background:rgba(0,0,0,0);border:none;border-image:url(:/Image/chatroom/new_star.png);}"),
        QRect(108, 15, 20, 20));
    m_starIcon->setObjectName(QStringLiteral("VideoWidgetLarge_StarIcon"));
    // Taken before any pulse can run; playShake starts from this rectangle and returns to it.
    m_starIconRest = m_starIcon->geometry();
    m_starCount = capsuleText(m_studentCapsule,
                              QStringLiteral("QLabel{background:rgba(0,0,0,0);color: #ffffff;border:none;}"),
                              QStringLiteral("x00"), QRect(134, 15, 40, 20));
    m_starCount->setObjectName(QStringLiteral("VideoWidgetLarge_StarCount"));
    m_scoreIcon = TileParts::label(m_studentCapsule,
                                   QStringLiteral("QLabel{background:rgba(0,0,0,0);border:none;border-image:"
                                                  "url(:/Image/BigClass/ic_fen_small.png);}"),
                                   QRect(195, 15, 20, 20));
    m_score = capsuleText(m_studentCapsule,
                          QStringLiteral("QLabel{background:rgba(0,0,0,0);color: #ffffff;border:none;}"),
                          tr("%1feng").arg(0), QRect(220, 15, 40, 20));
    m_score->setObjectName(QStringLiteral("VideoWidgetLarge_Score"));

    m_burstLabel = new AnimationLabel(this);
    m_burstLabel->setObjectName(QStringLiteral("VideoWidgetLarge_Burst"));
    m_burstLabel->hide();
    m_burstLabel->setAlignment(Qt::AlignCenter);
    m_burstLabel->setScaledContents(true);
    // Centred for the constructor's size, whereas playAwardFrame centres for the size at the time
    // of the call; the two starting places agree while the size stays the same.
    m_burstLabel->setGeometry((w - BurstSide) / 2, (h - BurstSide) / 2, BurstSide, BurstSide);

    m_imageVideo = new ImageVideo(1, this);
    m_imageVideo->setObjectName(QStringLiteral("VideoWidgetLarge_ImageVideo"));
    m_imageVideo->setFixedSize(163, 122);
    // Leaves a margin of 20 at the right: with a width of 1000 the inset runs from 817 to 980.
    m_imageVideo->move(w - 183, 51);
    m_imageVideo->hide();

    m_insetPlaceholder =
        TileParts::label(this, QStringLiteral("QLabel{background:#ffffff;border:none;border-radius:10px;}"));
    m_insetPlaceholder->setObjectName(QStringLiteral("VideoWidgetLarge_InsetPlaceholder"));
    m_insetPlaceholder->setFixedSize(163, 122);
    // Exactly the inset video's rectangle, so that setVideoVisible can swap the two without
    // anything moving.
    m_insetPlaceholder->move(w - 183, 51);
    m_insetPlaceholder->setFont(TileParts::font(16));
    m_insetPlaceholder->setAlignment(Qt::AlignCenter);
    m_insetPlaceholder->setPixmap(
        QPixmap(QStringLiteral(":/Image/chatroom/student_video_icon_%1.png").arg(3)));

    // A label serves as the container here. Its right margin is 20 like the inset's, and it starts
    // 14 pixels below the inset, which ends at 51 + 122 = 173.
    m_peopleCapsule = TileParts::label(
        this, QStringLiteral("QLabel{background:rgba(2,52,90,30%);border-radius:20px;border: none;}"),
        QRect(w - 120, 187, 100, 40));
    m_peopleCapsule->setObjectName(QStringLiteral("VideoWidgetLarge_People"));
    m_peopleLayout = new QHBoxLayout(m_peopleCapsule);
    m_peopleIcon = TileParts::label(m_peopleCapsule,
                                    QStringLiteral("QLabel{border-image:url(:/Image/BigClass/ic_people.png);"
                                                   "background:rgba(0,0,0,0);border: none;}"));
    m_peopleIcon->setFixedSize(20, 20);
    m_peopleCount = TileParts::label(
        m_peopleCapsule,
        QStringLiteral("QLabel{border: none;background:rgba(0,0,0,0);font-size:14px;"
                       "font-family:Microsoft YaHei;font-weight:400;color:rgba(255,255,255,1);}"));
    m_peopleCount->setObjectName(QStringLiteral("VideoWidgetLarge_PeopleCount"));
    m_peopleCount->setFixedSize(20, 20);
    m_peopleCount->setAlignment(Qt::AlignCenter);
    m_foldButton = new QPushButton(m_peopleCapsule);
    m_foldButton->setObjectName(QStringLiteral("VideoWidgetLarge_Fold"));
    // Being checkable, the button passes its new state with clicked, and slotBtn needs no flag of
    // its own. Checked means that the list is folded.
    m_foldButton->setCheckable(true);
    m_foldButton->setFixedSize(20, 20);
    m_foldButton->setFocusPolicy(Qt::NoFocus);
    m_foldButton->setStyleSheet(
        QStringLiteral("QPushButton{border-image:url(:/Image/BigClass/ic_sq.png);border:none;}"
                       "QPushButton:flat{border: none;}"
                       "QPushButton:checked{border-image:url(:/Image/BigClass/ic_zk.png);}"));
    connect(m_foldButton, &QPushButton::clicked, this, &VideoWidgetLarge::slotBtn);
    m_peopleLayout->addWidget(m_peopleIcon);
    m_peopleLayout->addWidget(m_peopleCount);
    m_peopleLayout->addWidget(m_foldButton);

    m_headList = new QListWidget(this);
    m_headList->setObjectName(QStringLiteral("VideoWidgetLarge_HeadList"));
    // Derived from the capsule's geometry, so the capsule must be placed first. The list begins at
    // 187 + 45 = 232, 5 pixels below the capsule's end.
    m_headList->setGeometry(m_peopleCapsule->x() + 35, m_peopleCapsule->y() + 45, 50, 600);
    m_headList->setSpacing(2);
    m_headList->setIconSize(QSize(30, 30));
    m_headList->setStyleSheet(
        QStringLiteral("QListWidget{background:rgba(255,255,255,0%);border: none;}"
                       "QListView::item{background:rgba(255,255,255,0%);border: none;}"));
    m_headList->setFocusPolicy(Qt::NoFocus);

    m_burstTimeLine = new QTimeLine(BurstMs, this);
    // Counting starts at 1 because slotPic puts the frame number straight into the picture's file
    // name.
    m_burstTimeLine->setFrameRange(1, AwardPictures::Frames);
    connect(m_burstTimeLine, &QTimeLine::frameChanged, this, &VideoWidgetLarge::slotPic);
    connect(m_burstTimeLine, &QTimeLine::finished, this, &VideoWidgetLarge::slotFinished);
}

VideoWidgetLarge::~VideoWidgetLarge() = default;

// Switches the inset only; the main video is not affected.
void VideoWidgetLarge::setVideoVisible(bool on)
{
    m_imageVideo->setVisible(on);
    m_insetPlaceholder->setVisible(!on);
}

// A name wider than the label's 80 pixels is cut and ends in an ellipsis. The full name is not
// kept here.
void VideoWidgetLarge::setName(const QString &name)
{
    m_teacherName->setText(m_teacherName->fontMetrics().elidedText(
        name, Qt::ElideRight, m_teacherName->width(), Qt::TextShowMnemonic));
}

// Gives the text as shown, possibly shortened by setName, so it need not equal the name that was
// set.
QString VideoWidgetLarge::name() const
{
    return m_teacherName->text();
}

// Goes in at full length, unlike the teacher's name; what does not fit the label is cut off at its
// edge.
void VideoWidgetLarge::setCaption(const QString &caption)
{
    m_studentName->setText(caption);
}

// The number becomes part of the resource path: 3 loads :/Image/sixteen/3.png. For a number
// without a picture the pixmap is null and the label turns empty.
void VideoWidgetLarge::setRankIcon(int picture)
{
    m_headPicture->setPixmap(
        QPixmap(tr(":/Image/sixteen/%1.png").arg(picture))
            .scaled(m_headPicture->size(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
}

void VideoWidgetLarge::setStarCount(int count)
{
    m_starCount->setText(QStringLiteral("x") + QString::number(count));
}

void VideoWidgetLarge::setLikeCount(int count)
{
    m_likeCount->setText(tr("x%1").arg(count));
}

void VideoWidgetLarge::setScore(int score)
{
    m_score->setText(tr("%1feng").arg(score));
}

// Brings back the constructor's texts and picture but leaves both names alone. The star text
// becomes "x00", while setStarCount(0) writes "x0", and the people count becomes blank, not "0".
void VideoWidgetLarge::clearCounts()
{
    m_starCount->setText(QStringLiteral("x00"));
    m_likeCount->setText(QStringLiteral("x0"));
    m_score->setText(tr("%1feng").arg(0));
    setRankIcon(1);
    m_headList->clear();
    m_peopleCount->clear();
}

// Replaces the whole list. The count is the number of entries, repeated pictures included, and an
// empty list shows "0".
void VideoWidgetLarge::setIconList(const QList<int> &pictures)
{
    m_headList->clear();
    m_peopleCount->setText(QString::number(pictures.size()));
    for (int picture : pictures) {
        // Constructing the item with the list as parent appends it and hands it over; the clear()
        // above deletes the earlier items.
        auto *item = new QListWidgetItem(m_headList);
        item->setSizeHint(QSize(35, 30));
        item->setIcon(QIcon(QPixmap(tr(":/Image/sixteen/%1.png").arg(picture))
                                .scaled(30, 30, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    }
}

// Read anew for each frame, so a change during a burst shows from the next frame on.
void VideoWidgetLarge::setBurstStyle(int style)
{
    m_burstStyle = style;
}

void VideoWidgetLarge::playBurst(int kind)
{
    // Stored even while a burst runs; slotPic takes it from the next frame, and playAwardFrame
    // uses it later.
    m_awardKind = kind;
    m_burstLabel->show();
    // A burst that runs goes on to its end with the new kind's pictures; it does not start over.
    if (m_burstTimeLine->state() != QTimeLine::Running)
        m_burstTimeLine->start();
}

void VideoWidgetLarge::slotPic(int iIndex)
{
    // Style 1 ignores the award kind: frame 3 loads boom_03.png.
    if (m_burstStyle == 1) {
        m_burstLabel->setStyleSheet(
            tr("QLabel{background: #00000000;border-image: url(:/Image/BigClass/boom_0%1.png);}")
                .arg(iIndex));
        return;
    }
    // A kind without a name leaves the label's picture as it was. The time line still runs to its
    // end, so sigAniFinished comes all the same.
    const QString name = AwardPictures::name(m_awardKind);
    if (name.isEmpty())
        return;
    // Frame 2 of an award named N loads awardFrame/N/N_00002.png. Passing both values in one arg
    // call fills both %1 places and keeps a percent sign in the name from being taken for a
    // marker.
    m_burstLabel->setStyleSheet(
        tr("QLabel{background: #00000000;border-image: url(:/Image/BigClass/awardFrame/%1/%1_0000%2.png);}")
            .arg(name, QString::number(iIndex)));
}

void VideoWidgetLarge::slotFinished()
{
    // Hidden before the signal, so that a burst started from a connected slot keeps its label
    // visible.
    m_burstLabel->hide();
    emit sigAniFinished();
}

void VideoWidgetLarge::playAwardFrame()
{
    // Made on the first call and used again for later flights.
    if (!m_awardFrameLabel) {
        m_awardFrameLabel = new QLabel(this);
        m_awardFrameLabel->setObjectName(QStringLiteral("VideoWidgetLarge_AwardFrame"));
    }
    const QString name = AwardPictures::name(m_awardKind);
    // The flight uses one still picture, the award's frame 2. Without a name the label stays bare,
    // yet the flight and its closing signal go ahead.
    m_awardFrameLabel->setStyleSheet(name.isEmpty() ? QString()
                                                    : tr("QLabel{background: #00000000;border-image: "
                                                         "url(:/Image/BigClass/awardFrame/%1/%1_00002.png);}")
                                                          .arg(name));
    // The path crosses the video and the capsules, so the label has to lie above its siblings.
    m_awardFrameLabel->raise();
    m_awardFrameLabel->show();

    // A flight in progress is dropped (it finishes nothing) and the new one starts in the middle.
    if (m_flight)
        m_flight->stop();
    auto *flight = new QPropertyAnimation(m_awardFrameLabel, "geometry", this);
    flight->setDuration(FlightMs);
    flight->setStartValue(QRect((width() - BurstSide) / 2, (height() - BurstSide) / 2, BurstSide, BurstSide));
    // In this widget's coordinates. The star icon lies at 205 + 108 = 313 and 45 + 15 = 60, so the
    // flight ends at the icon's height and size, 17 pixels further right.
    flight->setEndValue(QRect(330, 60, 20, 20));
    connect(flight, &QPropertyAnimation::finished, this, &VideoWidgetLarge::slotAniReduceFinished);
    m_flight = flight;
    // The animation deletes itself once it ends or is stopped; the test of m_flight above relies
    // on that pointer becoming null by then.
    flight->start(QAbstractAnimation::DeleteWhenStopped);
}

// A stopped flight does not get here, so two calls in quick succession give one signal, from the
// second flight.
void VideoWidgetLarge::slotAniReduceFinished()
{
    if (m_awardFrameLabel)
        m_awardFrameLabel->hide();
    emit sigAniReduceFinished();
}

void VideoWidgetLarge::playShake()
{
    // Always from the rest rectangle: a pulse in progress is dropped and the icon put back.
    if (m_pulse)
        m_pulse->stop();
    m_starIcon->setGeometry(m_starIconRest);
    // Three pixels more on each side: the 20 x 20 icon at (108, 15) grows to 26 x 26 at (105, 12).
    const QRect grown = m_starIconRest.adjusted(-3, -3, 3, 3);
    auto *pulse = new QPropertyAnimation(m_starIcon, "geometry", this);
    pulse->setDuration(PulseMs);
    // Out in the first half and back in the second; the last value equals the rest rectangle, so
    // nothing has to be put back at the end.
    pulse->setKeyValueAt(0, m_starIconRest);
    pulse->setKeyValueAt(0.5, grown);
    pulse->setKeyValueAt(1, m_starIconRest);
    connect(pulse, &QPropertyAnimation::finished, this, &VideoWidgetLarge::slotAniShakeFinished);
    m_pulse = pulse;
    // Deletes itself like the flight, with the same demand on m_pulse.
    pulse->start(QAbstractAnimation::DeleteWhenStopped);
}

// Reached just by a pulse that ran to its end, not by one that playShake dropped.
void VideoWidgetLarge::slotAniShakeFinished()
{
    emit sigAniShakeFinished();
}

void VideoWidgetLarge::slotBtn(bool bChecked)
{
    // Folding hides the list but keeps its entries, and setIconList can go on filling it
    // meanwhile.
    m_headList->setVisible(!bChecked);
}

void VideoWidgetLarge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Opaque black under all children; it shows in the top strip and wherever no child paints.
    painter.fillRect(rect(), QColor(0, 0, 0, 255));
}
