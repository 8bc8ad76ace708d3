/*
 * Builds the red-against-blue score panel and keeps its two coloured widths and two numbers
 * current. Values come in two ways, as "pk" messages through the handler that pkRow hands out and
 * as room info passed to applyRoomInfo; both end in setPartWidths and setScore and scale to the
 * same stored bar width. A value that is absent or does not parse leaves the display as it was.
 * reset undoes what either way has set.
 */
#include "rooms/small/TeamScoreBar.h"

#include "lobby/dialogs/PlainText.h"
#include "rooms/RoomInfo.h"
#include "rooms/RoomMessage.h"
#include "rooms/TeamContest.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {

// The selectors name the object names that the constructor gives the two parts. Change one without
// the other and the rule no longer matches, so the part loses its starting colour.
constexpr const char *PkPartRedStyle = "QWidget#ChatRoomSix_RedBkg{background:rgba(255,76,1,1);"
                                       "border-top-left-radius:8px;border-bottom-left-radius:8px;}";
constexpr const char *PkPartBlueStyle = "QWidget#ChatRoomSix_BlueBkg{background:rgba(1,168,255,1);"
                                        "border-top-right-radius:8px;border-bottom-right-radius:8px;}";

QWidget *styledWidget(const char *name, const char *style, QWidget *parent)
{
    auto *widget = new QWidget(parent);
    widget->setObjectName(QString::fromLatin1(name));
    // Has the style paint the widget's background, so the sheet's colour and rounded corners show
    // on a plain QWidget.
    widget->setAttribute(Qt::WA_StyledBackground, true);
    widget->setStyleSheet(QString::fromLatin1(style));
    return widget;
}

// Placed by hand, not by a layout, and transparent, so the number lies over whichever coloured
// part is beneath it.
QLabel *scoreLabel(QWidget *bar, const QRect &geometry)
{
    QLabel *label = PlainText::label(bar, QStringLiteral("0"));
    QFont font(QStringLiteral("微软雅黑"));
    font.setPixelSize(12);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("QLabel{background:rgba(0,0,0,0);color: #ffffff;}"));
    label->setGeometry(geometry);
    return label;
}

QLabel *iconLabel(const QString &picture, QWidget *parent)
{
    auto *label = new QLabel(parent);
    // The label does not scale its picture, so one larger than 40 x 40 would be cut off.
    label->setFixedSize(40, 40);
    label->setPixmap(QPixmap(picture));
    return label;
}

constexpr const char *PkRedFullStyle =
    "QWidget{background:rgba(255,76,1,1);border-top-left-radius: 8px;border-top-right-radius: 8px;"
    "border-bottom-left-radius: 8px;border-bottom-right-radius: 8px}";
constexpr const char *PkRedPartStyle =
    "QWidget{background:rgba(255,76,1,1);border-top-left-radius: 8px;border-top-right-radius: 0px;"
    "border-bottom-left-radius: 8px;border-bottom-right-radius: 0px}";
constexpr const char *PkBlueFullStyle =
    "QWidget{background:rgba(1,168,255,1);border-top-left-radius: 8px;border-top-right-radius: 8px;"
    "border-bottom-left-radius: 8px;border-bottom-right-radius: 8px}";
constexpr const char *PkBluePartStyle =
    "QWidget{background:rgba(1,168,255,1);border-top-left-radius: 0px;border-top-right-radius: 8px;"
    "border-bottom-left-radius: 0px;border-bottom-right-radius: 8px}";

} // namespace

// The widgets belong to the window through their parents, not to this object, which just keeps
// pointers to them. They must not be used through it once the window is gone.
TeamScoreBar::TeamScoreBar(const SmallRoomMetrics &m, QWidget *window) : m_iBarWidth(m.pkBarWidth)
{
    m_pPkBar = styledWidget("ChatRoomSix_PKBkg",
                            "QWidget#ChatRoomSix_PKBkg{background:rgba(255,255,255,1);"
                            "border-radius:10px;}",
                            window);
    m_pPkBar->setFixedSize(m.pkBarWidth, 20);
    m_pRedPart = styledWidget("ChatRoomSix_RedBkg", PkPartRedStyle, m_pPkBar);
    m_pBluePart = styledWidget("ChatRoomSix_BlueBkg", PkPartBlueStyle, m_pPkBar);
    auto *barLayout = new QHBoxLayout(m_pPkBar);
    barLayout->setSpacing(0);
    // The 2 px margins leave a white rim: in the 20 px high bar the coloured parts are 16 px high.
    barLayout->setContentsMargins(2, 2, 2, 2);
    barLayout->addWidget(m_pRedPart);
    barLayout->addWidget(m_pBluePart);
    // The labels are made after the parts, which stacks them on top. Red starts 8 px from the
    // left; blue starts at the width less 30 and is 20 wide, so it ends 10 px from the right edge.
    m_pRedScoreLabel = scoreLabel(m_pPkBar, QRect(8, 1, 20, 16));
    m_pRedScoreLabel->setObjectName(QStringLiteral("ChatRoomSix_RedScore"));
    m_pBlueScoreLabel = scoreLabel(m_pPkBar, QRect(m.pkBarWidth - 30, 1, 20, 16));
    m_pBlueScoreLabel->setObjectName(QStringLiteral("ChatRoomSix_BlueScore"));

    m_pPkPanel = new QLabel(window);
    m_pPkPanel->setObjectName(QStringLiteral("ChatRoomSix_PkPanel"));
    m_pPkPanel->setStyleSheet(QStringLiteral("QLabel{background:rgba(252,240,225,1);border-radius:10px;}"));
    // On a desktop of extreme shape the picture size can be empty; the panel then shows just its
    // background colour.
    if (!m.pkPictureSize.isEmpty()) {
        m_pPkPanel->setPixmap(QPixmap(QStringLiteral(":/Image/classroom/img_pk.png"))
                                  .scaled(m.pkPictureSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    m_pPkPanel->setAlignment(Qt::AlignCenter);
    m_pPkPanel->setFixedWidth(m.rightWidth);
    m_pRedIcon = iconLabel(QStringLiteral(":/Image/classroom/btn-red.png"), m_pPkPanel);
    m_pBlueIcon = iconLabel(QStringLiteral(":/Image/classroom/btn-blue.png"), m_pPkPanel);

    auto *row = new QHBoxLayout(m_pPkPanel);
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    row->addSpacing(7);
    row->addWidget(m_pRedIcon);
    row->addSpacing(3);
    // The bar was created on the window; adding it to this row makes it a child of the panel, so
    // it moves and hides with the panel. Across, the row takes the bar's width plus 100: twice 7 +
    // 40 + 3.
    row->addWidget(m_pPkBar);
    row->addSpacing(3);
    row->addWidget(m_pBlueIcon);
    row->addSpacing(7);
}

// "ratio" and "score" are handled independently, so a message may carry one of them and leave the
// other's display alone. Both shares are turned into pixels of the full bar width before they are
// set.
void TeamScoreBar::onPk(const RoomMessage &message)
{
    const int bar = m_iBarWidth;
    if (message.content.contains(QLatin1String("ratio"))) {
        if (const auto shares = RoomMessage::pkShares(message.textValue(QStringLiteral("ratio"))))
            setPartWidths(RoomMessage::pkPartWidth(shares->first, bar),
                          RoomMessage::pkPartWidth(shares->second, bar));
    }
    if (message.content.contains(QLatin1String("score"))) {
        if (const auto scores = RoomMessage::splitPair(message.textValue(QStringLiteral("score"))))
            setScore(scores->first, scores->second);
    }
}

// Fixing a width sets both its minimum and its maximum, so the layout stops sharing out the space
// until reset frees it. With a bar of 200, a red width of 120 gets the style with a square inner
// edge and 200 gets the one rounded on all corners.
void TeamScoreBar::setPartWidths(int redWidth, int blueWidth)
{
    const int bar = m_iBarWidth;
    m_pBluePart->setFixedWidth(blueWidth);
    // These sheets select any QWidget, which would reach children too; the score labels are
    // children of the bar, not of the parts, and so keep their transparent background.
    m_pBluePart->setStyleSheet(QString::fromLatin1(blueWidth >= bar ? PkBlueFullStyle : PkBluePartStyle));
    m_pRedPart->setFixedWidth(redWidth);
    m_pRedPart->setStyleSheet(QString::fromLatin1(redWidth >= bar ? PkRedFullStyle : PkRedPartStyle));
}

void TeamScoreBar::setScore(const QString &red, const QString &blue)
{
    m_pBlueScoreLabel->setText(blue);
    m_pRedScoreLabel->setText(red);
}

void TeamScoreBar::reset()
{
    for (QWidget *part : {m_pRedPart, m_pBluePart}) {
        // Both limits must go: with the minimum left in place a part could not shrink below its
        // last fixed width, and with the maximum left it could not grow past it.
        part->setMinimumWidth(0);
        part->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    m_pRedPart->setStyleSheet(QString::fromLatin1(PkPartRedStyle));
    m_pBluePart->setStyleSheet(QString::fromLatin1(PkPartBlueStyle));
    m_pRedScoreLabel->setText(QStringLiteral("0"));
    m_pBlueScoreLabel->setText(QStringLiteral("0"));
}

// Both fields are optional, and one that is absent does not clear the bar. Showing a fresh state
// needs reset first.
void TeamScoreBar::applyRoomInfo(const RoomInfo &info)
{
    if (info.ratio) {
        if (const auto shares = TeamContest::ratioShares(*info.ratio)) {
            setPartWidths(TeamContest::ratioPartWidth(shares->first, m_iBarWidth),
                          TeamContest::ratioPartWidth(shares->second, m_iBarWidth));
        }
    }
    if (info.score) {
        if (const auto scores = TeamContest::scoreTexts(*info.score))
            setScore(scores->first, scores->second);
    }
}

RoomDispatch::Domain TeamScoreBar::pkRow()
{
    // The handler captures this object, so it must outlive whatever holds the returned row.
    // NeedsContent is passed because onPk works from the message's content and nothing else.
    return RoomDispatch::domain(
        QStringLiteral("pk"), [this](const RoomMessage &m) { onPk(m); }, RoomDispatch::NeedsContent);
}
