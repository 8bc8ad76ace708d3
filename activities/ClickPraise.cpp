/*
 * Runs a like button with three separate animations: the idle pulse of the button, a picture
 * floating up for each click, and the growing count. The pulse follows showing and hiding until
 * the first press ends it for good. slotBtn drives the rest: it emits sigClicked, launches a
 * picture, sends the room message on the first click only, and restarts the count with its hide
 * timer. Finished flights are cleaned up in slotAnimationFinished, oldest first.
 */
#include "activities/ClickPraise.h"

#include "activities/GameMessages.h"
#include "lobby/dialogs/ImageResources.h"
#include "platform/system/LogText.h"

#include <QEvent>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <QtDebug>

#include <cstdlib>

namespace {

const QRect RestGeometry(13, 400, 74, 80);
// Slightly smaller than the rest geometry but with the same horizontal centre: 13 + 74 / 2 and 15
// + 70 / 2 are both 50.
const QRect PulseGeometry(15, 402, 70, 75);
const QRect CountStart(25, 300, 50, 50);
// Grows from 50 to 80 pixels around the same x centre of 50.
const QRect CountEnd(10, 290, 80, 80);

QString buttonStyle(const char *picture)
{
    return QStringLiteral("QPushButton {background: #00000000;border-image: url(:/Image/BigClass/%1);}")
        .arg(QLatin1String(picture));
}

const char CountStyle[] = "QLabel{background:rgba(255,255,255,0);color:rgb(255,164,0);border:none;}";

void setPixelSize(QLabel *label, int pixelSize)
{
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
}

} // namespace

// Members are initialised in the order of their declaration, so m_pBtn has to stay declared before
// m_pPulse, which takes it as its target.
ClickPraise::ClickPraise(int width, int height, QWidget *parent)
    : QWidget(parent), m_pBtn(new QPushButton(this)), m_iWidth(width), m_iHeight(height),
      m_pPulse(new QPropertyAnimation(m_pBtn, "geometry", this)), m_pCountLab(new QLabel(this)),
      m_pHideTimer(new QTimer(this))
{
    ImageResources::init();
    resize(100, 500);
    setWindowFlags(Qt::FramelessWindowHint);
    setStyleSheet(QStringLiteral("QWidget{background: #00000000;border:none;}"));

    m_pBtn->setStyleSheet(buttonStyle("img_zan.png"));
    m_pBtn->setGeometry(RestGeometry);
    connect(m_pBtn, &QPushButton::clicked, this, &ClickPraise::slotBtn);
    // The filter sees press and release before the button does.
    m_pBtn->installEventFilter(this);

    m_pCountLab->setGeometry(CountStart);
    m_pCountLab->setText(QStringLiteral("+0"));
    m_pCountLab->setStyleSheet(QLatin1String(CountStyle));
    setPixelSize(m_pCountLab, 25);
    m_pCountLab->setAlignment(Qt::AlignCenter);
    m_pCountLab->hide();
    m_pCountLab->raise();

    m_pHideTimer->setInterval(CountShowMs);
    connect(m_pHideTimer, &QTimer::timeout, this, &ClickPraise::slotTimer);

    m_pPulse->setDuration(500);
    m_pPulse->setStartValue(RestGeometry);
    m_pPulse->setEndValue(PulseGeometry);
    // Minus one loops until stop is called.
    m_pPulse->setLoopCount(-1);
    // The pulse runs while the button shows (from showEvent) and stops when it hides.

    QTimer::singleShot(LifeMs, this, &QWidget::hide);
}

ClickPraise::~ClickPraise()
{
    m_pPulse->stop();
}

bool ClickPraise::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_pBtn && event->type() == QEvent::MouseButtonPress) {
        // Never reset, so showEvent does not start the pulse again after the first press.
        m_bPressed = true;
        m_pPulse->stop();
        // The pulse may have stopped at any size in between, so the button is put back to its
        // resting place.
        m_pBtn->setGeometry(RestGeometry);
        m_pBtn->setStyleSheet(buttonStyle("img_zan_per.png"));
    } else if (watched == m_pBtn && event->type() == QEvent::MouseButtonRelease) {
        m_pBtn->setStyleSheet(buttonStyle("img_zan.png"));
    } else if (watched == m_pCountLab && event->type() == QEvent::Resize) {
        // The text grows with the label: a font change, not a style sheet restyled every frame.
        setPixelSize(m_pCountLab, static_cast<QResizeEvent *>(event)->size().width() / 2);
    }
    // The base class returns false, so the events still reach the button and its clicked signal
    // works.
    return QWidget::eventFilter(watched, event);
}

// An endless pulse behind a hidden button would wake the program for nothing.
void ClickPraise::hideEvent(QHideEvent *event)
{
    m_pPulse->stop();
    QWidget::hideEvent(event);
}

void ClickPraise::showEvent(QShowEvent *event)
{
    if (!m_bPressed && m_pPulse->state() != QAbstractAnimation::Running)
        m_pPulse->start();
    QWidget::showEvent(event);
}

void ClickPraise::slotBtn()
{
    // Keeps the previous click's timeout from hiding the count that this click is about to show.
    m_pHideTimer->stop();
    m_pCountLab->raise();
    emit sigClicked();
    ++m_iClickCount;

    auto *picture = new QLabel(this);
    picture->setStyleSheet(
        QStringLiteral("QLabel{background: #00000000;border-image: url(:/Image/BigClass/ic_x%1.png);}")
            .arg(std::rand() % 5 + 1));
    picture->show();
    auto *flight = new QPropertyAnimation(picture, "geometry", this);
    flight->setDuration(FloatMs);
    flight->setStartValue(QRect(40, 380, 20, 20));
    // Key points lie 750 ms apart. The random x keeps the picture inside the 100 wide strip: at
    // most 64 + 35 = 99 here and 49 + 50 = 99 at the halfway point.
    flight->setKeyValueAt(0.25, QRect(std::rand() % 65, 300, 35, 35));
    flight->setKeyValueAt(0.5, QRect(std::rand() % 50, 200, 50, 50));
    flight->setKeyValueAt(0.75, QRect(std::rand() % 65, 100, 35, 35));
    flight->setEndValue(QRect(0, 0, 20, 20));
    // Both lists grow together, so the same position in each belongs to one flight.
    m_listFloatLabs.append(picture);
    m_listFloatAnimations.append(flight);
    connect(flight, &QPropertyAnimation::finished, this, &ClickPraise::slotAnimationFinished);
    flight->start();

    if (m_bFirstClick) {
        const QString text = GameMessages::likeClick();
        qDebug().noquote() << "ClickPraise first submit:" << LogText::of(text, LogText::MessageLength);
        GameMessages::send(text);
        // Cleared after sending, so further clicks only count and emit sigClicked.
        m_bFirstClick = false;
    }

    m_pCountLab->setText(tr("+%1").arg(m_iClickCount));
    m_pCountLab->show();
    m_pHideTimer->start();

    // The guarded pointer turns null once a finished animation has been deleted. One still running
    // is stopped, so that two never move the label at once.
    if (m_pCountAnimation)
        m_pCountAnimation->stop();
    // Parented and deleted when it stops, so a click costs no lasting object.
    m_pCountAnimation = new QPropertyAnimation(m_pCountLab, "geometry", this);
    m_pCountAnimation->setDuration(300);
    m_pCountAnimation->setStartValue(CountStart);
    m_pCountAnimation->setEndValue(CountEnd);
    // From here on the label's resizing by the animation passes through eventFilter, which scales
    // the font.
    if (!m_bCountFiltered) {
        m_pCountLab->installEventFilter(this);
        m_bCountFiltered = true;
    }
    connect(m_pCountAnimation, &QPropertyAnimation::finished, this, &ClickPraise::slotAniAddFinished);
    m_pCountAnimation->start(QAbstractAnimation::DeleteWhenStopped);
}

void ClickPraise::slotAnimationFinished()
{
    // Every flight lasts FloatMs, so flights finish in the order they started and the first entry
    // is the finished one. Giving them different durations would remove the wrong picture.
    if (!m_listFloatLabs.isEmpty()) {
        QLabel *picture = m_listFloatLabs.takeFirst();
        // deleteLater waits for the event loop, so the picture is hidden at once.
        picture->hide();
        picture->deleteLater();
    }
    if (!m_listFloatAnimations.isEmpty())
        m_listFloatAnimations.takeFirst()->deleteLater();
}

void ClickPraise::slotTimer()
{
    // Without a running timer the call leaves the count as it is.
    if (!m_pHideTimer->isActive())
        return;
    m_pHideTimer->stop();
    m_pCountLab->hide();
}

void ClickPraise::slotAniAddFinished() {}
