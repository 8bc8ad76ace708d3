/*
 * Runs a short choice with two ways out. A card's press goes through slotClicked, which stops the
 * countdown, emits sigFinished and sends the room message; a countdown that reaches zero emits
 * sigClose instead. The timer starts in the constructor, so the time runs from creation and not
 * from the moment the pop-up is shown.
 */
#include "activities/FeedbackWgt.h"

#include "activities/FeedbackCustom.h"
#include "activities/GameMessages.h"
#include "activities/PopupBackdrop.h"
#include "lobby/dialogs/ImageResources.h"
#include "platform/system/LogText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QtDebug>

FeedbackWgt::FeedbackWgt(int width, int height, QWidget *parent)
    : QWidget(parent), m_iWidth(width), m_iHeight(height), m_pTitleLab(new QLabel(this)),
      m_pFirstCard(new FeedbackCustom(170, 300, this)), m_pSecondCard(new FeedbackCustom(170, 300, this)),
      m_pClockLab(new QLabel(this)), m_pLayout(new QVBoxLayout(this)), m_pCardsRow(new QHBoxLayout),
      m_pTimer(new QTimer(this))
{
    ImageResources::init();
    resize(width, height);
    setWindowFlags(Qt::FramelessWindowHint);
    setStyleSheet(QStringLiteral("QWidget{border:none;}"));

    m_pTitleLab->setFixedSize(114, 37);
    m_pTitleLab->setStyleSheet(QStringLiteral(
        "QLabel{border-image:url(:/Image/BigClass/fk_title.png);border:none;background:rgba(0,0,0,0);}"));

    // The card's constructor only resizes it, which a layout may override; the fixed size holds it
    // at 170 by 300.
    m_pFirstCard->setFixedSize(170, 300);
    m_pFirstCard->setIndex(0);
    m_pSecondCard->setFixedSize(170, 300);
    m_pSecondCard->setIndex(1);
    // The cards' own indexes are 0 and 1; the choice sent is 1 or 2.
    connect(m_pFirstCard, &FeedbackCustom::sigClicked, this, [this] { slotClicked(1); });
    connect(m_pSecondCard, &FeedbackCustom::sigClicked, this, [this] { slotClicked(2); });

    m_pClockLab->setStyleSheet(QStringLiteral(
        "QLabel{background:rgba(251,243,235,1);border-radius:17px;font-size:18px;font-family:Arial;font-"
        "weight:bold;color:rgba(235,101,43,1);line-height:26px;border:none;}"));
    m_pClockLab->setFixedSize(64, 34);
    m_pClockLab->setText(tr("%1s").arg(m_iSecondsLeft));
    m_pClockLab->setAlignment(Qt::AlignCenter);

    m_pLayout->addWidget(m_pTitleLab, 0, Qt::AlignCenter);
    m_pCardsRow->addWidget(m_pFirstCard);
    m_pCardsRow->addWidget(m_pSecondCard);
    m_pLayout->addLayout(m_pCardsRow);
    m_pLayout->addWidget(m_pClockLab, 0, Qt::AlignCenter);

    connect(m_pTimer, &QTimer::timeout, this, &FeedbackWgt::slotTimer);
    m_pTimer->start(1000);
}

void FeedbackWgt::slotTimer()
{
    // The label starts at 15s and the first tick comes a second later, so the fifteenth tick
    // brings the count to 0 and closes the pop-up.
    --m_iSecondsLeft;
    m_pClockLab->setText(tr("%1s").arg(m_iSecondsLeft));
    if (m_iSecondsLeft < 1) {
        // Stopped before the signal, so no further tick can count below zero or emit sigClose
        // again.
        m_pTimer->stop();
        hide();
        emit sigClose();
    }
}

void FeedbackWgt::slotClicked(int choice)
{
    // Each card blocks only its own second press; this flag covers the pair, so pressing the other
    // card afterwards sends nothing.
    if (m_bChosen)
        return;
    // Set before the signal goes out, so a listener that leads back here finds the choice already
    // made.
    m_bChosen = true;
    m_pTimer->stop();
    QPointer<FeedbackWgt> self(this);
    emit sigFinished(choice);
    // From here to the send only the argument and locals are used, so the choice still goes out
    // when a listener has deleted the pop-up.
    const QString text = GameMessages::feedbackSubmit(choice);
    qDebug().noquote() << "FeedbackWgt submit:" << LogText::of(text, LogText::MessageLength);
    GameMessages::send(text);
    // A listener may have deleted the pop-up already.
    if (self)
        hide();
}

void FeedbackWgt::paintEvent(QPaintEvent *)
{
    PopupBackdrop::paint(this);
}
