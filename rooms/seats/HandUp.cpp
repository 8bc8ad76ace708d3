/*
 * Raises the student's hand: a click sends a "handup" message with the own uid to the room, runs
 * the own-seat callback and locks the button for Seconds. Two clocks run side by side: m_pTimer
 * alone ends the wait, while tick() only counts the label down. They meet in the button's checked
 * state, since the time-out unchecks it and the next tick then removes the label.
 */
#include "rooms/seats/HandUp.h"

#include "app/HttpInterFace.h"
#include "app/SocketHandler.h"
#include "rooms/Discard.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

HandUp::HandUp(QString labelStyle, std::function<void()> ownSeatHandUp)
    : m_labelStyle(std::move(labelStyle)), m_ownSeatHandUp(std::move(ownSeatHandUp))
{
    m_pTimer = new QTimer(this);
    m_pTimer->setObjectName(QStringLiteral("ChatRoomSixTeen_HandUpTimer"));
    connect(m_pTimer, &QTimer::timeout, this, &HandUp::hand_time_out);
}

QPushButton *HandUp::createButton(QWidget *panel, const QRect &geometry)
{
    m_pButton = new QPushButton(panel);
    m_pButton->setObjectName(QStringLiteral("ChatRoomSixTeen_HandUpBtn"));
    m_pButton->setFlat(true);
    m_pButton->setFocusPolicy(Qt::NoFocus);
    m_pButton->setGeometry(geometry);
    m_pButton->setCheckable(true);
    connect(m_pButton, &QPushButton::clicked, this, &HandUp::hand_up);
    return m_pButton;
}

void HandUp::hand_up()
{
    QPushButton *button = m_pButton;
    if (!button)
        return;
    discard(m_pLabel);
    auto *label = new QLabel(button);
    label->setObjectName(QStringLiteral("ChatRoomSixTeen_HandUpLabel"));
    QFont font(QStringLiteral("微软雅黑"));
    font.setPixelSize(16);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(m_labelStyle.arg(button->width() / 2));
    label->setGeometry(0, 0, button->width(), button->height());
    // Hidden until the first tick() shows it, so the first number seen is 59 and not the 60 set
    // below.
    label->hide();
    m_pLabel = label;

    const QJsonObject message{
        {QStringLiteral("domain"), QStringLiteral("handup")},
        {QStringLiteral("content"),
         QJsonObject{{QStringLiteral("uid"), QString::number(HttpInterFace::instance()->swid)}}}};
    SocketHandler::instance()->sendRoomMessage(
        QString(), QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)), QString());
    if (m_ownSeatHandUp)
        m_ownSeatHandUp();
    // The click has already checked the button; disabling it keeps that state, which tick() needs
    // to go on counting.
    button->setEnabled(false);
    m_pTimer->start(Seconds * 1000);
    m_iSeconds = Seconds;
    label->setText(QString::number(m_iSeconds) + tr("s"));
}

void HandUp::hand_time_out()
{
    if (m_pButton) {
        m_pButton->setChecked(false);
        m_pButton->setEnabled(true);
    }
    // The QTimer repeats by default, so without this stop it would fire again a minute later and
    // could cut the next raised hand short.
    m_pTimer->stop();
}

void HandUp::tick()
{
    if (!m_pButton)
        return;
    // At 0, or once the button is unchecked, the tick removes the label instead of counting below
    // zero.
    if (m_iSeconds >= 1 && m_pButton->isChecked()) {
        --m_iSeconds;
        if (m_pLabel) {
            m_pLabel->setGeometry(0, 0, m_pButton->width(), m_pButton->height());
            m_pLabel->show();
            m_pLabel->setText(QString::number(m_iSeconds) + tr("s"));
        }
    } else {
        discard(m_pLabel);
    }
}

void HandUp::reset()
{
    m_pTimer->stop();
    discard(m_pLabel);
    m_iSeconds = Seconds;
    if (m_pButton) {
        m_pButton->setChecked(false);
        m_pButton->setEnabled(true);
    }
}
