/*
 * Shows the stages of a quick-answer round and flies the buzzer along a closed path. The setters
 * for the waiting picture, end picture, buzzer and result act independently, so the caller has to
 * hide one stage before showing the next. Everything that can affect the flight (the wanted flag,
 * the buzzer's visibility, show and hide events, the end of a round) ends in updateFlight, which
 * compares the wishes with the animation's state and starts, pauses or resumes it. A resize
 * recomputes the positions and the path from the new size.
 */
#include "activities/ResponderWidget.h"

#include "activities/PopupBackdrop.h"
#include "lobby/dialogs/ImageResources.h"
#include "lobby/dialogs/PlainText.h"

#include <QLabel>
#include <QPixmap>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSequentialAnimationGroup>

namespace {

// One straight line of the flight; the points are top-left corners of the buzzer, not its centre.
struct Segment
{
    QPoint from;
    QPoint to;
    int durationMs;
};

// The buzzer's path over an overlay of w x h: fourteen straight lines that end where they began.
std::array<Segment, ResponderWidget::SegmentCount> flightPath(int w, int h)
{
    // Subtracting the side keeps the whole buzzer inside the right and bottom edges. For 1000 x
    // 600, right235 is (901, 235) and lowRight is (811, 501).
    const int b = ResponderWidget::ButtonSide;
    const QPoint start(0, h / 2);
    const QPoint top335(335, 0);
    const QPoint right235(w - b, 235);
    const QPoint lowRight(w - 189, h - b);
    const QPoint left166(0, 166);
    const QPoint corner(w - b, h - b);
    const QPoint topMiddle(w / 2, 0);
    const QPoint right150(w - b, 150);
    const QPoint top150(150, 0);
    // Each line must start where the one before it ends, and the last must return to start, or the
    // buzzer would jump. The durations add up to 37.8 seconds a round.
    return {{{start, top335, 2000},
             {top335, right235, 1800},
             {right235, lowRight, 2000},
             {lowRight, left166, 3000},
             {left166, corner, 2800},
             {corner, topMiddle, 3000},
             {topMiddle, right150, 2200},
             {right150, top150, 3000},
             {top150, right235, 3000},
             {right235, lowRight, 3000},
             {lowRight, left166, 3000},
             {left166, corner, 3000},
             {corner, topMiddle, 3000},
             {topMiddle, start, 3000}}};
}

// The explicit hide keeps the picture from appearing when the overlay itself is shown; it then
// waits for its setter.
QLabel *picture(const QString &path, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(QPixmap(path));
    label->setStyleSheet(QStringLiteral("QLabel{border:none;background:#00000000;}"));
    label->hide();
    return label;
}

QLabel *resultText(const QString &text, const QString &styleSheet, QWidget *parent)
{
    QFont font(QStringLiteral("微软雅黑"));
    font.setPixelSize(20);
    QLabel *label = PlainText::label(parent, text);
    label->setFont(font);
    label->setStyleSheet(styleSheet);
    label->hide();
    return label;
}

} // namespace

// The given size serves only the first layout, as the widget is not resized here; from the first
// resize event on, its real size counts.
ResponderWidget::ResponderWidget(int width, int height, QWidget *parent)
    : QWidget(parent), m_iWidth(width), m_iHeight(height)
{
    ImageResources::init();
    setupUi();
    connect(m_pActionBtn, &QPushButton::clicked, this, [this] { emit sigResponder(); });
    // The group plays one round and finishes; this connection is what makes the flight repeat.
    connect(m_pLoop, &QAbstractAnimation::finished, this, &ResponderWidget::animation_end);
}

// Creation order is stacking order: the result picture is made after the buzzer and so covers it
// where they overlap. The layout call comes last because it needs the labels and all fourteen
// animations to exist.
void ResponderWidget::setupUi()
{
    m_pWaitLabel = picture(QStringLiteral(":/Image/chatroom/compete_wait.png"), this);
    m_pEndLabel = picture(QStringLiteral(":/Image/chatroom/compete_end.png"), this);

    m_pActionBtn = new QPushButton(this);
    m_pActionBtn->setFlat(true);
    m_pActionBtn->setStyleSheet(QStringLiteral(
        "QPushButton {background:#00000000;border-image: url(:/Image/chatroom/compete_action.png);}"
        "QPushButton::flat{background:#00000000;border: none;}"));
    m_pActionBtn->setFocusPolicy(Qt::NoFocus);
    m_pActionBtn->hide();

    m_pResultLabel = picture(QStringLiteral(":/Image/chatroom/compete_true.png"), this);
    const QString orange = QStringLiteral("QLabel{border:none;color: #EE5516;background:#00000000;}");
    // The three texts are children of the result picture, so their coordinates are relative to it
    // and they follow it on a resize. Their boxes join edge to edge at x = 80 and x = 160.
    m_pCongratulationLabel = resultText(tr("Congratulation"), orange, m_pResultLabel);
    m_pCongratulationLabel->setGeometry(30, 160, 50, 90);
    m_pCongratulationLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_pWinnerLabel =
        resultText(QString(), QStringLiteral("QLabel{border:none;color: lightblue;background:#00000000;}"),
                   m_pResultLabel);
    m_pWinnerLabel->setGeometry(80, 160, 80, 90);
    m_pWinnerLabel->setAlignment(Qt::AlignCenter);
    m_pSuccessLabel = resultText(tr("successdul"), orange, m_pResultLabel);
    m_pSuccessLabel->setGeometry(160, 160, 180, 90);

    m_pLoop = new QSequentialAnimationGroup(this);
    for (size_t i = 0; i < m_segments.size(); ++i) {
        m_segments[i] = new QPropertyAnimation(m_pActionBtn, "geometry");
        // The group plays its animations in the order they are added and takes ownership of them,
        // so index i here must match line i of the path.
        m_pLoop->addAnimation(m_segments[i]);
    }
    layoutChildren();
}

// Called during setup and after each resize. It rewrites the ends of the lines while the durations
// stay the same, so a larger overlay means a faster buzzer, not a longer round.
void ResponderWidget::layoutChildren()
{
    const int w = m_iWidth;
    const int h = m_iHeight;
    m_pWaitLabel->setGeometry((w - 394) / 2, (h - 134) / 2, 394, 134);
    // The end and result pictures share one rectangle, 20 pixels right of the centre: for a width
    // of 1000, x is 342 + 20 = 362.
    m_pEndLabel->setGeometry((w - 316) / 2 + 20, (h - 246) / 2, 316, 246);
    m_pActionBtn->setGeometry(0, h / 2, ButtonSide, ButtonSide);
    m_pResultLabel->setGeometry((w - 316) / 2 + 20, (h - 246) / 2, 316, 246);

    const QSize size(ButtonSide, ButtonSide);
    const auto path = flightPath(w, h);
    for (size_t i = 0; i < path.size(); ++i) {
        m_segments[i]->setStartValue(QRect(path[i].from, size));
        m_segments[i]->setEndValue(QRect(path[i].to, size));
        m_segments[i]->setDuration(path[i].durationMs);
    }
}

void ResponderWidget::setWaitVisible(bool visible)
{
    if (m_pWaitLabel)
        m_pWaitLabel->setVisible(visible);
}

void ResponderWidget::setEndVisible(bool visible)
{
    if (m_pEndLabel)
        m_pEndLabel->setVisible(visible);
}

// Hiding the buzzer pauses a running flight and showing it resumes it, but the wanted flag stays
// as it was.
void ResponderWidget::setActionVisible(bool visible)
{
    if (!m_pActionBtn)
        return;
    m_pActionBtn->setVisible(visible);
    updateFlight();
}

// The texts were hidden one by one when created, so showing their parent picture alone would not
// bring them up.
void ResponderWidget::setResultVisible(bool visible)
{
    if (!m_pResultLabel || !m_pCongratulationLabel || !m_pWinnerLabel || !m_pSuccessLabel)
        return;
    m_pResultLabel->setVisible(visible);
    m_pCongratulationLabel->setVisible(visible);
    m_pWinnerLabel->setVisible(visible);
    m_pSuccessLabel->setVisible(visible);
}

void ResponderWidget::setResultText(const QString &name)
{
    if (m_pResultLabel && m_pWinnerLabel)
        m_pWinnerLabel->setText(name);
}

void ResponderWidget::setSquareCorners(bool square)
{
    m_iSquareCorners = square ? 1 : 0;
    update();
}

// The wish is stored even when nothing is on screen; the flight then begins with the show event or
// with setActionVisible. Clearing the flag before the stop keeps later events from starting it
// again.
void ResponderWidget::setAnimationRunning(bool running)
{
    m_bAnimationWanted = running;
    if (running)
        updateFlight();
    else
        m_pLoop->stop();
}

// The group is already stopped when it reports its end, so updateFlight takes the Stopped branch
// and starts the next round from the first line.
void ResponderWidget::animation_end()
{
    updateFlight();
}

void ResponderWidget::updateFlight()
{
    if (!m_bAnimationWanted || !m_pLoop)
        return;
    // Nobody sees a hidden buzzer fly: the flight waits where it is until it shows again.
    const bool onScreen = isVisible() && m_pActionBtn->isVisibleTo(this);
    // States that already fit the screen are left alone, which makes repeated calls harmless: a
    // running flight is not restarted by a second request.
    switch (m_pLoop->state()) {
    case QAbstractAnimation::Running:
        if (!onScreen)
            m_pLoop->pause();
        break;
    case QAbstractAnimation::Paused:
        if (onScreen)
            m_pLoop->resume();
        break;
    case QAbstractAnimation::Stopped:
        // KeepWhenStopped leaves the group alive after a round, since the same object is started
        // again for the next.
        if (onScreen)
            m_pLoop->start(QAbstractAnimation::KeepWhenStopped);
        break;
    }
}

void ResponderWidget::paintEvent(QPaintEvent *)
{
    PopupBackdrop::paintVeil(this, m_iSquareCorners ? 0 : 15);
}

void ResponderWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_iWidth = width();
    m_iHeight = height();
    layoutChildren();
}

void ResponderWidget::showEvent(QShowEvent *event)
{
    // The overlay already counts as visible when this event arrives, so updateFlight can start or
    // resume here; in hideEvent it no longer does, which leads to the pause.
    QWidget::showEvent(event);
    updateFlight();
}

void ResponderWidget::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    updateFlight();
}
