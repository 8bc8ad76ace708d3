/*
 * Builds and runs the frame around a classroom: background, title bar, clock, award row, a passing
 * hint and a prompt on a dark overlay. The constructor makes the lasting widgets; layOutShell then
 * arranges them in the window, and moveClockRowTo can hand the clock and the award bar to another
 * widget. An event filter on the window and its child widgets keeps an open prompt on top. reset
 * clears what a class left behind but does not close a prompt.
 */
#include "rooms/RoomChrome.h"

#include "app/ClientConfig.h"
#include "lobby/dialogs/MessageWidget.h"
#include "rooms/RewardStripPlan.h"

#include <QChildEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Milliseconds a hint stays up, counted from the latest showHint.
constexpr int HintMs = 2000;

// Sized in pixels, not points, so that the text keeps its proportion to the fixed pixel sizes of
// the labels whatever the screen's DPI.
QFont roomFont(int pixelSize)
{
    QFont font(QStringLiteral("微软雅黑"));
    font.setPixelSize(pixelSize);
    return font;
}

// The object name is what a style sheet can select the button by. Without focus, a click on it
// leaves the keyboard focus where it was.
QPushButton *makeTitleButton(const char *name, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFixedSize(24, 24);
    button->setFlat(true);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

RoomChrome::RoomChrome(QWidget *window, const QSize &desk) : m_window(window), m_desk(desk)
{
    // A question the student must answer stays above every overlay, also one that comes or is
    // raised while the question is open: the window's children are watched for it.
    for (QObject *child : m_window->children())
        watchWindowChild(child);
    // Installed before the widgets below are made, so their ChildAdded events bring them under the
    // same watch as the children already there.
    m_window->installEventFilter(this);
    // First child, so everything else lies over it.
    auto *background = new QLabel(m_window);
    background->setGeometry(0, 0, desk.width(), desk.height());
    background->setPixmap(QPixmap(QStringLiteral(":/Image/classroom/img_bj.png"))
                              .scaled(desk.width(), desk.height(), Qt::IgnoreAspectRatio));

    m_pTitleBar = new QWidget(m_window);
    m_pTitleBar->setObjectName(QStringLiteral("ChatRoomOne_TitleBar"));
    m_pTitleBar->setFixedHeight(32);
    // By name, so that the buttons keep the pictures the application style sheet gives them.
    m_pTitleBar->setAttribute(Qt::WA_StyledBackground, true);
    m_pTitleBar->setStyleSheet(
        QStringLiteral("QWidget#ChatRoomOne_TitleBar{background:rgba(255,255,255,1);}"));
    auto *logoLabel = new QLabel(m_pTitleBar);
    logoLabel->setFixedSize(26, 26);
    logoLabel->setPixmap(QPixmap(QStringLiteral(":/Image/classroom/tavrinlogo.png")));
    auto *titleLabel = new QLabel(tr("devuzazeVivo"), m_pTitleBar);
    titleLabel->setObjectName(QStringLiteral("ChatRoomOne_LogoText"));
    titleLabel->setFont(roomFont(14));
    titleLabel->setFixedSize(120, 26);
    titleLabel->setAlignment(Qt::AlignVCenter);
    m_pReloginLabel = new QLabel(tr("Board Relogin"), m_pTitleBar);
    m_pReloginLabel->setObjectName(QStringLiteral("ChatRoomOne_ReloginLabel"));
    m_pReloginLabel->setFont(roomFont(14));
    m_pReloginLabel->setFixedSize(120, 26);
    m_pReloginLabel->setAlignment(Qt::AlignVCenter);
    m_pReloginLabel->setStyleSheet(QStringLiteral("QLabel{color:red;}"));
    // An explicit hide holds when the window is shown later; showRelogin brings the label up.
    m_pReloginLabel->hide();
    m_pMinBtn = makeTitleButton("ChatRoomOne_MinBtn", m_pTitleBar);
    m_pCloseBtn = makeTitleButton("ChatRoomOne_ClosedBtn", m_pTitleBar);

    auto *titleLayout = new QHBoxLayout(m_pTitleBar);
    titleLayout->setContentsMargins(5, 0, 5, 0);
    titleLayout->addWidget(logoLabel);
    titleLayout->addSpacing(5);
    titleLayout->addWidget(titleLabel);
    titleLayout->addStretch();
    titleLayout->addWidget(m_pReloginLabel);
    titleLayout->addStretch();
    titleLayout->addWidget(m_pMinBtn);
    titleLayout->addWidget(m_pCloseBtn);

    m_pClockLabel = new QLabel(tr("00:00:00"), m_window);
    m_pClockLabel->setObjectName(QStringLiteral("ChatRoomOne_ClockLabel"));
    m_pClockLabel->setFont(roomFont(14));
    m_pClockLabel->setAlignment(Qt::AlignCenter);

    // The award row's pictures go into the bar's layout.
    m_pNoticeBar = new QWidget(m_window);
    m_pNoticeBar->setObjectName(QStringLiteral("ChatRoomOne_NoticeBar"));
    m_pNoticeBar->setAttribute(Qt::WA_StyledBackground, true);
    m_pNoticeLayout = new QHBoxLayout(m_pNoticeBar);
    m_pNoticeLayout->setSpacing(5);
    m_pNoticeLayout->setContentsMargins(5, 0, 5, 0);
    m_pNoticeLayout->setAlignment(Qt::AlignHCenter);
    // Gives the clock and the bar a first size and style at the design width, until sizeTo is
    // called with another area.
    sizeTo(ContentArea::fit(ContentArea::DesignWidth, 738, 738, 738));

    m_pHintLabel = new QLabel(m_window);
    m_pHintLabel->setObjectName(QStringLiteral("ChatRoomOne_HintLabel"));
    m_pHintLabel->setFont(roomFont(18));
    m_pHintLabel->setFixedSize(384, 53);
    m_pHintLabel->setAlignment(Qt::AlignCenter);
    m_pHintLabel->setStyleSheet(QStringLiteral("QLabel{width:384px;height:53px;background:rgba(0,0,0,70%);"
                                               "border-radius:7px;color:#ffffff;}"));
    // The label is in no layout, so it is centred on the desk by hand: a desk 1366 wide puts it at
    // x 491.
    m_pHintLabel->move((desk.width() - 384) / 2, (desk.height() - 53) / 2);
    m_pHintLabel->hide();
    m_pHintTimer = new QTimer(this);
    m_pHintTimer->setSingleShot(true);
    m_pHintTimer->setInterval(HintMs);

    connect(m_pHintTimer, &QTimer::timeout, this, &RoomChrome::close_question_hint);
}

// Can be called again whenever the area changes, as sizes and styles are simply replaced. Each
// corner radius is scaled from half the design height (17 of 34, 20 of 40), which keeps the ends
// round at any scale.
void RoomChrome::sizeTo(const ContentArea &area)
{
    m_pClockLabel->setFixedSize(area.x(90), area.y(34));
    m_pClockLabel->setStyleSheet(
        QStringLiteral("QLabel{background:rgba(100,196,250,1);border-radius:%1px;color:rgba(255,255,255,1);}")
            .arg(area.y(17)));
    m_pNoticeBar->setFixedSize(area.x(270), area.y(40));
    m_pNoticeBar->setStyleSheet(
        QStringLiteral("QWidget#ChatRoomOne_NoticeBar{background:rgba(100,196,250,80%);border-radius:%1px;}")
            .arg(area.y(20)));
}

// Gives the window its layout, so it is called at most once: Qt does not replace a layout a widget
// already has. The stretch at the end holds the title bar and the clock row at the top.
void RoomChrome::layOutShell()
{
    auto *clockRow = new QHBoxLayout;
    clockRow->setContentsMargins(10, 9, 10, 9);
    clockRow->addWidget(m_pClockLabel);
    clockRow->addSpacing(57);
    clockRow->addWidget(m_pNoticeBar);
    clockRow->addStretch();

    auto *windowLayout = new QVBoxLayout(m_window);
    windowLayout->setContentsMargins(0, 0, 0, 0);
    windowLayout->setSpacing(0);
    windowLayout->addWidget(m_pTitleBar);
    windowLayout->addLayout(clockRow);
    windowLayout->addStretch();
}

void RoomChrome::moveClockRowTo(QWidget *host)
{
    for (QWidget *w : {static_cast<QWidget *>(m_pClockLabel), m_pNoticeBar}) {
        // Noted before setParent, which hides the widget, and put back afterwards. isHidden tells
        // the widget's own state even while its window is not on screen, where isVisible would be
        // false for both. No position is set here.
        const bool hidden = w->isHidden();
        w->setParent(host);
        w->setVisible(!hidden);
    }
}

QString RoomChrome::clockText() const
{
    return m_pClockLabel->text();
}

void RoomChrome::hideReloginLabel()
{
    if (m_pReloginLabel)
        m_pReloginLabel->hide();
}

bool RoomChrome::isReloginLabelVisible() const
{
    // Asks for the label's own state, so the answer stays true while the window itself is not
    // shown.
    return !m_pReloginLabel->isHidden();
}

// The labels are deleted at once, so the list must be emptied with them or the next call would
// delete them again.
void RoomChrome::clearAwardRow()
{
    for (QLabel *label : qAsConst(m_listAwardLabels)) {
        m_pNoticeLayout->removeWidget(label);
        delete label;
    }
    m_listAwardLabels.clear();
}

// Starting a running timer restarts it: a second hint 1.5 seconds after the first still gets its
// full 2 seconds. Raising the label also reaches eventFilter, which puts an open prompt back above
// it.
void RoomChrome::showHint(const QString &text)
{
    m_pHintLabel->setText(text);
    m_pHintLabel->show();
    m_pHintLabel->raise();
    m_pHintTimer->start();
}

void RoomChrome::close_question_hint()
{
    m_pHintLabel->hide();
}

// Takes the whole star total, not the gain, because the row is rebuilt from nothing each time.
void RoomChrome::showRewardStrip(int stars)
{
    clearAwardRow();
    const QStringList pictures = RewardStripPlan::pictures(stars);
    for (const QString &picture : pictures) {
        auto *label = new QLabel(m_pNoticeBar);
        label->setStyleSheet(QStringLiteral("QLabel{background:rgba(255,255,255,0);}"));
        label->setPixmap(QPixmap(picture));
        m_pNoticeLayout->addWidget(label);
        m_listAwardLabels.append(label);
    }
}

void RoomChrome::setClockText(const QString &text)
{
    m_pClockLabel->setText(text);
}

void RoomChrome::resetClock()
{
    m_pClockLabel->setText(tr("00:00:00"));
}

void RoomChrome::showClassTime(bool started, int elapsedSeconds)
{
    // The seconds are widened before the multiplication, as an int would overflow beyond 2147483
    // seconds. Before the class has started they are ignored.
    if (started)
        setClockText(ClientConfig::msecToTimeText(qint64(elapsedSeconds) * 1000));
    else
        resetClock();
}

// Only one prompt exists at a time; opening another closes the first. The returned widget belongs
// to the overlay and goes with it, so the pointer must not be used after closePrompt.
MessageWidget *RoomChrome::openPrompt(int type, const QString &content)
{
    closePrompt();
    m_pPromptMask = new QWidget(m_window);
    m_pPromptMask->setObjectName(QStringLiteral("UserInfoBkg"));
    m_pPromptMask->setGeometry(0, 0, m_desk.width(), m_desk.height());
    // Selected by name, so that the dark tint does not spread to the prompt inside the overlay.
    m_pPromptMask->setStyleSheet(QStringLiteral("QWidget#UserInfoBkg{background:rgba(0,0,0,50%);}"));
    m_pPromptMask->show();

    m_pPrompt = new MessageWidget(type, m_pPromptMask);
    m_pPrompt->setGeometry((m_desk.width() - 358) / 2, (m_desk.height() - 159) / 2, 358, 159);
    m_pPrompt->setTitle(tr("Notice"));
    m_pPrompt->setContent(content);
    m_pPrompt->show();
    return m_pPrompt;
}

void RoomChrome::watchWindowChild(QObject *child)
{
    // ChildAdded can arrive while the child's constructor is still running, so nothing of its
    // final class may be used here. Installing the filter again on a child that returns does not
    // double it.
    if (child->isWidgetType())
        child->installEventFilter(this);
}

// Only watches: every path returns false, so the events still reach their widgets. The overlay's
// own events are left out, since raising it sends it a ZOrderChange too. The parent is tested
// because a widget moved elsewhere, as by moveClockRowTo, keeps this filter.
bool RoomChrome::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        if (event->type() == QEvent::ChildAdded)
            watchWindowChild(static_cast<QChildEvent *>(event)->child());
        return false;
    }
    // A sibling that shows or is raised lies over the prompt's overlay: the overlay goes back on top.
    if (m_pPromptMask && watched != m_pPromptMask &&
        (event->type() == QEvent::Show || event->type() == QEvent::ZOrderChange) &&
        static_cast<QWidget *>(watched)->parentWidget() == m_window)
        m_pPromptMask->raise();
    return false;
}

void RoomChrome::closePrompt()
{
    if (m_pPrompt && m_pPromptMask) {
        m_pPrompt->close();
        m_pPromptMask->close();
        // Deleted later, so that this can be called from a signal of the prompt itself, which is
        // the overlay's child. The pointers are cleared at once: a second call does nothing, and
        // eventFilter no longer raises the closing overlay.
        m_pPromptMask->deleteLater();
        m_pPrompt = nullptr;
        m_pPromptMask = nullptr;
    }
}

void RoomChrome::showRelogin()
{
    m_pReloginLabel->show();
}

void RoomChrome::reset()
{
    resetClock();
    hideReloginLabel();
    // Stopped along with the hint, or a timeout left from this class could cut the next hint
    // short.
    m_pHintTimer->stop();
    close_question_hint();
    m_pHintLabel->clear();
    clearAwardRow();
}
