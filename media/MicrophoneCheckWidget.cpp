/*
 * Runs a recording test, shows its loudness on a bar and stores the user's yes or no as the
 * microphone result. startCheck fills the device list before it starts the test, and volume
 * reports reach the bar through a signal connected in the constructor. Either answer can end the
 * run by a signal before the test is stopped, so both slots check that the page still exists.
 */
#include "media/MicrophoneCheckWidget.h"

#include "app/ClientConfig.h"
#include "media/AgoraRtcEngineInterface.h"
#include "media/DeviceCheckParts.h"
#include "media/GlobalValue.h"

#include <QComboBox>
#include <QDebug>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

namespace {

constexpr int kVolumeReportMs = 50;

QProgressBar *makeLevelBar(QWidget *parent, int value, const char *chunkColour)
{
    auto *bar = new QProgressBar(parent);
    bar->setRange(0, 100);
    bar->setValue(value);
    bar->setTextVisible(false);
    bar->setStyleSheet(
        QStringLiteral("QProgressBar {border-radius: 7px;background-color: rgba(255,255,255,0%);}"
                       "QProgressBar::chunk {background-color:%1;border-radius: 7px;width: 18px;"
                       "margin: 5px;}")
            .arg(QLatin1String(chunkColour)));
    GlobalValue::instance()->place(bar, 520, 296, 320, 43);
    return bar;
}

} // namespace

MicrophoneCheckWidget::MicrophoneCheckWidget(QWidget *parent) : DeviceCheckPage(parent)
{
    buildCommon(tr("can you look wave?"));
    // Both bars get the same place: the grey one stays full and shows through the transparent
    // groove of the level bar, which is created later and so lies on top.
    m_levelBackground = makeLevelBar(this, 100, "#D8D8D8");
    m_levelBar = makeLevelBar(this, 10, "rgba(249,224,97,1)");
    m_careLabel =
        DeviceCheckParts::pictureLabel(this, QStringLiteral("test_img_care.png"), 226, 264, 297, 210);
    m_careLabel->setText(tr("if cannot look wave,please change driver"));
    m_careLabel->setAlignment(Qt::AlignCenter);
    m_careLabel->hide();

    connect(m_cannotBtn, &QPushButton::clicked, this, &MicrophoneCheckWidget::slotCannot);
    connect(m_canBtn, &QPushButton::clicked, this, &MicrophoneCheckWidget::slotCan);
    connect(m_comboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &MicrophoneCheckWidget::micro_combox_changed);
    connect(AgoraRtcEngineInterface::instance(), &AgoraRtcEngineInterface::audioVolume, this,
            &MicrophoneCheckWidget::audioVolume);
}

int MicrophoneCheckWidget::levelFor(int volume)
{
    // Divides by 2.55 and drops the fraction: 128 gives 50.2, so 50. A report of 300 is held at
    // 100, a negative one at 0.
    return qBound(0, int(volume / 2.55), 100);
}

void MicrophoneCheckWidget::startCheck()
{
    const bool found = loadDevices();
    AgoraRtcEngineInterface *rtc = AgoraRtcEngineInterface::instance();
    // Comes before the early return, so the speaker test ends even when no microphone was found.
    rtc->speakerTest(false);
    if (!found)
        return;
    rtc->microphoneTest(true, kVolumeReportMs);
    m_testRunning = true;
}

void MicrophoneCheckWidget::stopTest()
{
    // Makes a repeated stop, or one after a start that found no device, do nothing.
    if (!m_testRunning)
        return;
    AgoraRtcEngineInterface::instance()->microphoneTest(false, kVolumeReportMs);
    m_testRunning = false;
}

bool MicrophoneCheckWidget::loadDevices()
{
    GlobalValue *global = GlobalValue::instance();
    AgoraRtcEngineInterface *rtc = AgoraRtcEngineInterface::instance();
    qDebug() << rtc->recordingVolume();
    return loadDeviceList(rtc->recordingDevices(), "Micro audio", tr("Microphone check is not pass"),
                          &global->micPass, &global->micInfo, [this] { emit sigAllFinished(); });
}

void MicrophoneCheckWidget::micro_combox_changed(int index)
{
    AgoraRtcEngineInterface *rtc = AgoraRtcEngineInterface::instance();
    const DeviceList devices = rtc->recordingDevices();
    const QVariantList ids = devices.value(QStringLiteral("guid")).toList();
    if (!isValidSelection(index, ids, "microphone"))
        return;
    // The name list may be shorter than the id list: with three ids and two names, index 2
    // switches the device but is not saved as the current microphone.
    if (index < devices.value(QStringLiteral("name")).toList().size())
        ClientConfig::instance()->setCurrentMicrophone(ids.at(index).toString());
    rtc->setRecordingDevice(ids.at(index).toString());
}

void MicrophoneCheckWidget::audioVolume(int uid, int iTotalVolume)
{
    Q_UNUSED(uid);
    m_levelBar->setValue(levelFor(iTotalVolume));
}

void MicrophoneCheckWidget::slotCan()
{
    // Set before the signal, because directly connected receivers run inside the emit and may read
    // the result.
    GlobalValue::instance()->micPass = true;
    QPointer<MicrophoneCheckWidget> self(this);
    emit sigAllFinished();
    // The end of the run may have closed the wizard, which stops the test itself.
    if (self)
        stopTest();
}

void MicrophoneCheckWidget::slotCannot()
{
    QPointer<MicrophoneCheckWidget> self(this);
    // Only a true return records a failure and ends the run; after false this slot leaves the
    // result alone, yet still stops the test.
    if (rejectCurrent({m_careLabel})) {
        GlobalValue::instance()->micPass = false;
        emit sigAllFinished();
    }
    if (self)
        stopTest();
}
