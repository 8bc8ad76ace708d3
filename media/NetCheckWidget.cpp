/*
 * Judges the network by averaging ten quality reports of the engine's last-mile test, stores the
 * result in GlobalValue and signals either an error or the move to the camera page. The reports
 * alone decide: the two timers only drive the countdown and the speed animation. stopCheck can end
 * the page at any moment, so the report handler looks at m_stopped both on entry and after its
 * closing wait.
 */
#include "media/NetCheckWidget.h"

#include "media/AgoraRtcEngineInterface.h"
#include "media/DeviceCheckParts.h"
#include "media/GlobalValue.h"

#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QTimer>

namespace {
constexpr int kReportsAveraged = 10;
}

NetCheckWidget::NetCheckWidget(QWidget *parent) : QWidget(parent)
{
    m_tipLabel = DeviceCheckParts::addTipPanel(this, tr("please keep the network is good..."));
    m_speedLabel =
        DeviceCheckParts::pictureLabel(this, QStringLiteral("test_icon_speed1.png"), 607, 221, 152, 117);
    m_checkingLabel = DeviceCheckParts::pictureLabel(this, QStringLiteral("btn_zzjc.png"), 592, 496, 182, 48);
    m_countdownLabel = DeviceCheckParts::textLabel(
        this, QStringLiteral("20"),
        QStringLiteral("QLabel{font-size:%1px;font-family:微软雅黑;color:rgb(245, 50, 0);"
                       "background-color: rgba(255,255,255,0%);}"),
        22, 698, 503, 30, 30);
    m_countdownLabel->setAlignment(Qt::AlignCenter);

    m_secondTimer = new QTimer(this);
    m_animationTimer = new QTimer(this);
    connect(m_secondTimer, &QTimer::timeout, this, &NetCheckWidget::slotTimer);
    connect(m_animationTimer, &QTimer::timeout, this, &NetCheckWidget::animation_timer);
    connect(AgoraRtcEngineInterface::instance(), &AgoraRtcEngineInterface::lastmileQuality, this,
            &NetCheckWidget::last_mile_quality);
}

void NetCheckWidget::startCheck()
{
    AgoraRtcEngineInterface::instance()->startLastmileTest();
    m_lastmileRunning = true;
    GlobalValue *global = GlobalValue::instance();
    m_secondTimer->start(global->countdownInterval);
    m_animationTimer->start(global->animationInterval);
}

void NetCheckWidget::stopCheck()
{
    // Besides dropping later reports, this keeps a handler that is still in its two-second wait
    // from jumping to the camera page.
    m_stopped = true;
    m_secondTimer->stop();
    m_animationTimer->stop();
    if (m_lastmileRunning) {
        AgoraRtcEngineInterface::instance()->stopLastmileTest();
        m_lastmileRunning = false;
    }
}

void NetCheckWidget::slotTimer()
{
    --m_countdown;
    m_countdownLabel->setText(QString::number(m_countdown));
    // Running out ends only the display; the engine's test goes on, and a verdict can still arrive
    // afterwards.
    if (m_countdown <= 0) {
        m_secondTimer->stop();
        m_animationTimer->stop();
        m_checkingLabel->hide();
        m_countdownLabel->hide();
    }
}

void NetCheckWidget::setSpeedPicture(int number)
{
    const QPixmap pixmap(DeviceCheckParts::picture(QStringLiteral("test_icon_speed%1.png").arg(number)));
    m_speedLabel->setPixmap(
        pixmap.scaled(m_speedLabel->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

void NetCheckWidget::animation_timer()
{
    // Cycles through pictures 2, 3 and 4: after 4 is shown the counter stands at 5 and returns to
    // 2 here.
    if (m_animationFrame > 4)
        m_animationFrame = 2;
    setSpeedPicture(m_animationFrame);
    ++m_animationFrame;
}

NetCheckWidget::Verdict NetCheckWidget::verdictFor(double average)
{
    // Each bound belongs to the worse class: a sum of 24 averages 2.4 and is VeryGood, 25 gives
    // 2.5 and is Good, 60 gives 6.0 and is Error.
    if (average < 2.5)
        return Verdict::VeryGood;
    if (average < 4.0)
        return Verdict::Good;
    if (average < 6.0)
        return Verdict::Bad;
    return Verdict::Error;
}

void NetCheckWidget::last_mile_quality(int quality)
{
    if (m_stopped || m_reportCount > kReportsAveraged)
        return;
    m_qualitySum += quality;
    ++m_reportCount;
    // The verdict is made once, on the tenth report. An eleventh raises the count to 11 and leaves
    // here; later ones stop at the check above.
    if (m_reportCount != kReportsAveraged)
        return;
    AgoraRtcEngineInterface::instance()->stopLastmileTest();
    // Tells stopCheck that the engine's test has already been stopped.
    m_lastmileRunning = false;

    GlobalValue *global = GlobalValue::instance();
    // The cast keeps the fraction; whole-number division would turn a sum of 25 into 2 and the
    // verdict into VeryGood.
    const double average = double(m_qualitySum) / kReportsAveraged;
    const Verdict verdict = verdictFor(average);
    if (verdict == Verdict::Error) {
        global->netPass = false;
        global->networkQuality = tr("bad");
        emit sigNetError();
        return;
    }
    // A Bad verdict fails the check but still goes on to the camera page; only Error returns
    // early.
    global->netPass = verdict != Verdict::Bad;
    if (verdict == Verdict::VeryGood)
        global->networkQuality = tr("very good");
    else if (verdict == Verdict::Good)
        global->networkQuality = tr("good");
    else
        global->networkQuality = tr("bad");
    m_tipLabel->setText(global->netPass ? tr("network state is good...") : tr("network state is bad..."));
    setSpeedPicture(global->netPass ? 4 : 1);

    // The page may be deleted or stopped during the wait, so the pointer is tested before any
    // member is read.
    QPointer<NetCheckWidget> self(this);
    global->waitTwoSeconds();
    if (self && !m_stopped)
        emit sigJumpToCamera();
}
