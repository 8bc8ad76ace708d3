/*
 * Counts down in whole seconds and shows the rest in four one-digit boxes. setTime stores the
 * seconds, fills the boxes and starts the timer; each tick lowers the count, redraws and, at zero,
 * stops and emits the signal. It counts ticks, not clock time, so a delayed tick is not made up
 * for.
 */
#include "activities/TinyTimerWidget.h"

#include "app/ClientConfig.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

namespace {

constexpr int SecondsPerDay = 86400;

QFont digitFont()
{
    QFont font(QStringLiteral("微软雅黑"));
    font.setPixelSize(24);
    return font;
}

QLineEdit *digitBox(int top, QWidget *parent)
{
    auto *box = new QLineEdit(parent);
    box->setFont(digitFont());
    box->setFixedSize(23, 32);
    box->setMaxLength(1);
    box->setReadOnly(true);
    box->setAlignment(Qt::AlignCenter);
    box->setStyleSheet(QStringLiteral(
        "QLineEdit{background:rgba(255,255,255,1);border-radius:5px;border:none;color:#333333;}"));
    box->setValidator(new QIntValidator(0, top, parent));
    return box;
}

// A part shorter than two characters yields an empty box instead of a read past its end.
QString charAt(const QString &text, int index)
{
    return index < text.size() ? QString(text.at(index)) : QString();
}

} // namespace

TinyTimerWidget::TinyTimerWidget(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(140, 64);

    m_pCard = new QLabel(this);
    m_pCard->setGeometry(0, 12, 127, 52);
    m_pCard->setStyleSheet(QStringLiteral(
        "QLabel{background:rgba(253,243,234,1);border:4px solid rgba(255,255,255,1);border-radius:5px;}"));

    m_pMinuteTens = digitBox(5, this);
    m_pMinuteOnes = digitBox(9, this);
    m_pSecondTens = digitBox(5, this);
    m_pSecondOnes = digitBox(9, this);

    m_pColon = new QLabel(QStringLiteral(":"), this);
    m_pColon->setFont(digitFont());
    m_pColon->setFixedSize(10, 32);
    m_pColon->setAlignment(Qt::AlignCenter);
    // The card's QLabel style would also frame the colon once it sits inside the card, so it sets
    // its own border and background.
    m_pColon->setStyleSheet(
        QStringLiteral("QLabel{border-radius:0px;border:0px solid "
                       "rgba(255,255,255,1);color:#333333;border:none;background:rgba(253,"
                       "243,234,1);}"));

    m_pLayout = new QHBoxLayout;
    m_pLayout->addWidget(m_pMinuteTens);
    m_pLayout->addWidget(m_pMinuteOnes);
    m_pLayout->addWidget(m_pColon);
    m_pLayout->addWidget(m_pSecondTens);
    m_pLayout->addWidget(m_pSecondOnes);
    m_pLayout->setContentsMargins(5, 5, 5, 5);
    // The boxes were created on the widget itself; setting the layout makes the card their parent,
    // so they are placed within it.
    m_pCard->setLayout(m_pLayout);

    m_pTimer = new QTimer(this);
    m_pTimer->setInterval(TickMs);
    connect(m_pTimer, &QTimer::timeout, this, &TinyTimerWidget::timer_out);
}

void TinyTimerWidget::setTime(int seconds)
{
    // A countdown cannot start below zero; it then ends straight away instead of never.
    m_iSecondsLeft = qMax(0, seconds);
    // Cleared for each new countdown, or a second one would reach zero without a signal.
    m_bEnded = false;
    const QString text = showTime();
    qDebug().noquote() << "TinyTimerWidget::setTime" << seconds << text << digits();
    // An interval of 0 fires on the next pass of the event loop, so the end signal never comes
    // from inside this call. Passing TickMs otherwise also restores the interval after such a
    // start.
    m_pTimer->start(m_iSecondsLeft > 0 ? TickMs : 0);
}

// Leaves the remaining seconds and the boxes as they are and emits nothing; only setTime starts
// the timer again.
void TinyTimerWidget::stopTimer()
{
    m_pTimer->stop();
}

bool TinyTimerWidget::isCounting() const
{
    return m_pTimer->isActive();
}

// Read back from the boxes, so it reports what is shown rather than the stored count.
QString TinyTimerWidget::digits() const
{
    return m_pMinuteTens->text() + m_pMinuteOnes->text() + m_pSecondTens->text() + m_pSecondOnes->text();
}

void TinyTimerWidget::timer_out()
{
    // The check keeps the count at zero for a start at zero or a direct call of this public slot.
    if (m_iSecondsLeft > 0)
        --m_iSecondsLeft;
    showTime();
    if (m_iSecondsLeft == 0) {
        m_pTimer->stop();
        // The flag limits the signal to one per countdown. The emit comes last, so a receiver may
        // call setTime at once and its new countdown is not undone here.
        if (!m_bEnded) {
            m_bEnded = true;
            emit sigTimerOut();
        }
    }
}

QString TinyTimerWidget::showTime()
{
    // The text shows the time of day only: whole days are dropped before the milliseconds are
    // formed, so no count of seconds can overflow.
    const qint64 ms = qint64(m_iSecondsLeft % SecondsPerDay) * 1000;
    // 90 seconds become 90000 ms; 90000 seconds first drop a day, leaving 3600 and so 3600000 ms.
    const QString text = ClientConfig::msecToTimeText(ms);
    const QStringList parts = text.split(QLatin1Char(':'));
    // Text without a colon cannot be split over the boxes, which then keep their old digits. Of
    // longer text only the first two parts are shown.
    if (parts.size() < 2)
        return text;
    m_pMinuteTens->setText(charAt(parts.at(0), 0));
    m_pMinuteOnes->setText(charAt(parts.at(0), 1));
    m_pSecondTens->setText(charAt(parts.at(1), 0));
    m_pSecondOnes->setText(charAt(parts.at(1), 1));
    return text;
}
