/*
 * Plays one red packet from shaking to closing. The constructor starts a timer whose ticks step
 * through three pictures; a click stops it, opens the packet, sends the stars as a room message
 * and starts the closing delay. If the wait runs out first, the same button is parked small in a
 * corner and stays connected, so a later click opens it in the middle all the same. The star count
 * is read at the click, so setStarCount has to come before it.
 */
#include "activities/RedPacketWgt.h"

#include "activities/GameMessages.h"
#include "app/HttpInterFace.h"
#include "lobby/dialogs/ImageResources.h"
#include "platform/system/LogText.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtDebug>

namespace {

// The shaking frame, continued from one packet to the next.
int s_iFrame = 1;

// The property decides how the picture fits: background-image draws it at its own size, while
// border-image stretches it to the button, which the small parked packet needs.
QString packetStyle(const QString &picture, const char *property = "background-image")
{
    return QStringLiteral(
               "QPushButton{background:rgba(0,0,0,0);%1:url(:/Image/BigClass/%2);}QPushButton:flat "
               "{border: none;}")
        .arg(QLatin1String(property), picture);
}

// Created hidden, because an unhidden child would appear together with the packet before it is
// opened.
QLabel *packetLabel(QWidget *parent, const QRect &geometry, const QString &text, const QString &style)
{
    auto *label = new QLabel(parent);
    label->setGeometry(geometry);
    label->setText(text);
    label->setStyleSheet(style);
    label->setAlignment(Qt::AlignCenter);
    label->hide();
    return label;
}

} // namespace

RedPacketWgt::RedPacketWgt(int width, int height, QWidget *parent)
    : QWidget(parent), m_pPacketBtn(new QPushButton(this)), m_pShakeTimer(new QTimer(this)), m_iWidth(width),
      m_iHeight(height)
{
    ImageResources::init();
    resize(width, height);
    setWindowFlags(Qt::FramelessWindowHint);
    setStyleSheet(QStringLiteral("QWidget{background:rgba(0,0,0,0);border:none;}"));
    m_pPacketBtn->setGeometry((width - 285) / 2, (height - 289) / 2, 285, 289);
    m_pPacketBtn->setStyleSheet(packetStyle(QStringLiteral("red_img1.png")));
    connect(m_pShakeTimer, &QTimer::timeout, this, &RedPacketWgt::slotTimer);
    m_pShakeTimer->start(ShakeMs);
    connect(m_pPacketBtn, &QPushButton::clicked, this, &RedPacketWgt::slotBtn);

    // Both labels are children of the button, so they move with it when the click enlarges and
    // recentres it.
    m_pCongratsLab =
        packetLabel(m_pPacketBtn, QRect(80, 190, 160, 30), tr("Congratulate you"),
                    QStringLiteral("QLabel{font-size:28px;font-family:Microsoft YaHei;font-weight:400;"
                                   "color:rgba(255,255,255,1);line-height:38px;background-color:rgba(0,"
                                   "0,0,0);border:none;}"));
    m_pStarLab =
        packetLabel(m_pPacketBtn, QRect(70, 225, 180, 35), tr("+ count star"),
                    QStringLiteral("QLabel{font-size:34px;font-family:Microsoft YaHei;font-weight:400;color:"
                                   "rgba(255,249,136,1);line-height:55px;background-color:rgba(0,0,0,0);"
                                   "border:none;}"));
}

// After picture 3 the counter rests at 4 until the next tick wraps it, so 4 is reported here as 1.
int RedPacketWgt::nextFrame()
{
    return s_iFrame > 3 ? 1 : s_iFrame;
}

void RedPacketWgt::setStarCount(int count)
{
    m_pStarLab->setText(tr("+%1 count star").arg(count));
    m_iStarCount = count;
}

void RedPacketWgt::slotTimer()
{
    ++m_iTicks;
    // With 200 ms ticks, tick 25 gives 5000, which is not above WaitMs; tick 26 gives 5200 and
    // parks the packet.
    if (m_iTicks * m_pShakeTimer->interval() > WaitMs) {
        // The top at height - 91 and a height of 71 leave 20 pixels below, the same as on the
        // left.
        m_pPacketBtn->setGeometry(20, m_iHeight - 91, 63, 71);
        m_pPacketBtn->setStyleSheet(packetStyle(QStringLiteral("red_img1.png"), "border-image"));
        emit sigNoClick();
        m_pShakeTimer->stop();
        return;
    }
    if (s_iFrame > 3)
        s_iFrame = 1;
    m_pPacketBtn->setStyleSheet(packetStyle(QStringLiteral("red_img%1.png").arg(s_iFrame)));
    ++s_iFrame;
}

void RedPacketWgt::slotBtn()
{
    // Disabled at the first click: the stars are submitted once.
    if (!m_pPacketBtn->isEnabled())
        return;
    m_pPacketBtn->setEnabled(false);
    // Without this stop a later tick would put a shaking picture back over the opened packet.
    m_pShakeTimer->stop();
    m_pPacketBtn->resize(334, 360);
    m_pPacketBtn->move((width() - 334) / 2, (height() - 360) / 2);
    m_pPacketBtn->setStyleSheet(
        QStringLiteral("QPushButton{background-color:rgba(0,0,0,0);background-image:url(:/Image/BigClass/"
                       "red_img_open.png);}QPushButton:flat {border: none;}"));
    m_pCongratsLab->show();
    m_pStarLab->show();

    const HttpInterFace *http = HttpInterFace::instance();
    const QString text = GameMessages::redPacketSubmit(m_iStarCount, http->user_id, http->name);
    qDebug().noquote() << "RedPacketWgt submit" << LogText::of(text, LogText::MessageLength);
    GameMessages::send(text);
    // Passing this as context drops the call if the widget is destroyed during the delay.
    QTimer::singleShot(OpenMs, this, &RedPacketWgt::slotCloseTimer);
}

void RedPacketWgt::slotCloseTimer()
{
    hide();
    emit sigClose();
}
