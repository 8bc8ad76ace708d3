/*
 * Runs the camera step of the check. startCheck fills the chooser and, if a camera exists, starts
 * the engine's test into the preview; the first frame then replaces the placeholder. The user's
 * answer is stored in GlobalValue's cameraPass before sigJumpToSpeaker goes out, so the receiver
 * can read the result. An answer does not stop the test; that takes setTestRunning(false).
 */
#include "media/CameraCheckWidget.h"

#include "app/ClientConfig.h"
#include "media/AgoraRtcEngineInterface.h"
#include "media/DeviceCheckParts.h"
#include "media/GlobalValue.h"
#include "media/ImageVideo.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

CameraCheckWidget::CameraCheckWidget(QWidget *parent) : DeviceCheckPage(parent)
{
    GlobalValue *global = GlobalValue::instance();
    buildCommon(tr("camer is checking"));

    m_placeholder = new QLabel(this);
    m_placeholder->setStyleSheet(QStringLiteral("QLabel{background:rgba(0,0,0,1);border-radius:21px;}"));
    global->place(m_placeholder, 568, 220, 230, 172);
    m_preview = new ImageVideo(0, this);
    // Same rectangle as the placeholder, so the two can swap without moving anything.
    global->place(m_preview, 568, 220, 230, 172);
    m_preview->hide();

    m_carePicture =
        DeviceCheckParts::pictureLabel(this, QStringLiteral("test_img_care.png"), 226, 264, 297, 210);
    m_carePicture->hide();
    m_careText = DeviceCheckParts::textLabel(
        this, tr("if cannot look video,please change driver"),
        QStringLiteral("QLabel{font-size:%1px;font-family:微软雅黑;font-weight:400;color:rgba(51,51,51,1);"
                       "line-height:33px;}"),
        17, 263, 312, 220, 85);
    m_careText->setObjectName(QStringLiteral("CameraCheckWidget_CareLabText"));
    m_careText->setAlignment(Qt::AlignCenter);
    m_careText->setWordWrap(true);
    m_careText->hide();

    // The chooser and the buttons were built first; keep them above the preview and the care tip.
    m_comboBox->raise();
    m_cannotBtn->raise();
    m_canBtn->raise();

    connect(m_cannotBtn, &QPushButton::clicked, this, &CameraCheckWidget::slotCannot);
    connect(m_canBtn, &QPushButton::clicked, this, &CameraCheckWidget::slotCan);
    connect(m_preview, &ImageVideo::sigFirstFrame, this, &CameraCheckWidget::first_frame);
    // Connected before any device is loaded: the first name added to the chooser selects index 0,
    // which sends that camera to the engine before startCheck starts the test.
    connect(m_comboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CameraCheckWidget::camera_combox_changed);
}

void CameraCheckWidget::startCheck()
{
    if (loadDevices())
        setTestRunning(true);
}

bool CameraCheckWidget::loadDevices()
{
    GlobalValue *global = GlobalValue::instance();
    return loadDeviceList(AgoraRtcEngineInterface::instance()->videoDevices(), "Camera",
                          tr("camer check is not pass"), &global->cameraPass, &global->cameraInfo,
                          [this] { emit sigJumpToSpeaker(); });
}

void CameraCheckWidget::setTestRunning(bool on)
{
    // The engine is called on a change of state alone, so a repeated stop does not reach it. The
    // widgets below are still reset on each stop.
    if (on != m_testRunning) {
        AgoraRtcEngineInterface::instance()->cameraTest(on, m_preview);
        m_testRunning = on;
    }
    if (!on) {
        m_placeholder->show();
        m_preview->hide();
        m_preview->setFirstFrameShown(false);
    }
}

void CameraCheckWidget::first_frame()
{
    m_placeholder->hide();
    m_preview->show();
}

void CameraCheckWidget::camera_combox_changed(int index)
{
    // The list is read afresh, so index is checked against the cameras present now: index 1 with
    // one camera left is refused, and the stored setting stays.
    const QVariantList ids =
        AgoraRtcEngineInterface::instance()->videoDevices().value(QStringLiteral("guid")).toList();
    if (!isValidSelection(index, ids, "camera"))
        return;
    AgoraRtcEngineInterface::instance()->setVideoDevice(ids.at(index).toString());
    ClientConfig::instance()->writeSetting(QStringLiteral("CLIENT"), QStringLiteral("iCameraIndex"),
                                           QString::number(index));
}

void CameraCheckWidget::slotCan()
{
    GlobalValue::instance()->cameraPass = true;
    emit sigJumpToSpeaker();
}

void CameraCheckWidget::slotCannot()
{
    // With two cameras, the first "cannot" shows the care tip and stays here; rejecting the other
    // one too fails the step and moves on.
    if (rejectCurrent({m_carePicture, m_careText})) {
        GlobalValue::instance()->cameraPass = false;
        emit sigJumpToSpeaker();
    }
}
