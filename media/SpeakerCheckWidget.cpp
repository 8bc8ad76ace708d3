/*
 * Plays a test sound and records in GlobalValue::speakerPass whether it was heard. Entering the
 * page loads the device list first, and the sound starts only if that succeeds. Both answers lead
 * on through sigJumpToMicrophone, though a "cannot" may first keep the student on the page.
 * m_testRunning remembers that a sound was started, so stopTest can be called at any time.
 */
#include "media/SpeakerCheckWidget.h"

#include "media/AgoraRtcEngineInterface.h"
#include "media/DeviceCheckParts.h"
#include "media/GlobalValue.h"

#include <QComboBox>
#include <QDebug>
#include <QLabel>
#include <QPushButton>

SpeakerCheckWidget::SpeakerCheckWidget(QWidget *parent) : DeviceCheckPage(parent)
{
    buildCommon(tr("can you listen voice?"));
    DeviceCheckParts::pictureLabel(this, QStringLiteral("test_icon_volume3.png"), 607, 242, 152, 152);
    m_careLabel =
        DeviceCheckParts::pictureLabel(this, QStringLiteral("test_img_care.png"), 226, 264, 297, 210);
    m_careLabel->setText(tr("if cannot listen voice,please change driver"));
    m_careLabel->setAlignment(Qt::AlignCenter);
    m_careLabel->hide();

    // The two buttons and the chooser are inherited from DeviceCheckPage; this class only decides
    // what they do.
    connect(m_cannotBtn, &QPushButton::clicked, this, &SpeakerCheckWidget::slotCannot);
    connect(m_canBtn, &QPushButton::clicked, this, &SpeakerCheckWidget::slotCan);
    connect(m_comboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &SpeakerCheckWidget::speaker_combox_changed);
}

void SpeakerCheckWidget::startCheck()
{
    if (!loadDevices())
        return;
    AgoraRtcEngineInterface::instance()->speakerTest(true);
    m_testRunning = true;
}

// Does nothing unless startCheck got as far as starting the sound, so repeated calls reach the
// engine once.
void SpeakerCheckWidget::stopTest()
{
    if (!m_testRunning)
        return;
    AgoraRtcEngineInterface::instance()->speakerTest(false);
    m_testRunning = false;
}

bool SpeakerCheckWidget::loadDevices()
{
    GlobalValue *global = GlobalValue::instance();
    AgoraRtcEngineInterface *rtc = AgoraRtcEngineInterface::instance();
    qDebug() << "Mic Volume" << rtc->playbackVolume() / 2.54;
    // The shared loader gets the addresses of the speaker's own fields in GlobalValue, and a
    // callback because the signal to move on is declared in this class, not in the base.
    return loadDeviceList(rtc->playbackDevices(), "Play audio", tr("speaker check is not pass"),
                          &global->speakerPass, &global->audioInfo, [this] { emit sigJumpToMicrophone(); });
}

void SpeakerCheckWidget::speaker_combox_changed(int index)
{
    AgoraRtcEngineInterface *rtc = AgoraRtcEngineInterface::instance();
    const QVariantList ids = rtc->playbackDevices().value(QStringLiteral("guid")).toList();
    // The index must pass the check before ids.at(index): QComboBox reports -1 when nothing is
    // selected, and at() requires an index inside the list.
    if (isValidSelection(index, ids, "speaker"))
        rtc->setPlaybackDevice(ids.at(index).toString());
}

void SpeakerCheckWidget::slotCan()
{
    // The test sound goes on: the microphone page stops it when it starts.
    GlobalValue::instance()->speakerPass = true;
    // Emitted after the verdict is stored, so a directly connected receiver already reads the new
    // value.
    emit sigJumpToMicrophone();
}

void SpeakerCheckWidget::slotCannot()
{
    // On false the page stays and the verdict is left alone here; only true records a failure and
    // moves on.
    if (rejectCurrent({m_careLabel})) {
        GlobalValue::instance()->speakerPass = false;
        emit sigJumpToMicrophone();
    }
}
