/*
 * Drives the device check as a frameless window: start page, network, camera, speaker and
 * microphone, then a success dialog or the problem page. The pages announce their end by signal;
 * the slot for it marks the finished step from GlobalValue, switches the stack and starts the next
 * page. Dialogs are children laid over the whole window. Leaving is requested through sigClose,
 * and closing or destroying the window runs stopChecks, which sets m_ended so that late signals no
 * longer advance the pages.
 */
#include "media/DeviceDetectionWidget.h"

#include "app/ClientConfig.h"
#include "app/HttpInterFace.h"
#include "lobby/dialogs/ImageResources.h"
#include "media/CameraCheckWidget.h"
#include "media/CheckOkWidget.h"
#include "media/DeviceCheckParts.h"
#include "media/GlobalValue.h"
#include "media/MicrophoneCheckWidget.h"
#include "media/MidwayExitWidget.h"
#include "media/NetCheckWidget.h"
#include "media/NetErrorWidget.h"
#include "media/ProblemCheckWidget.h"
#include "media/SpeakerCheckWidget.h"
#include "media/StartCheckWidget.h"
#include "media/TechnologySupportWidget.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Per-step layout in design coordinates; the height and the button size, equal for the four steps,
// stand in initUi.
struct StepLook
{
    int buttonX;
    const char *icon;
    int captionX;
    int captionWidth;
};
// The index is the step number markStep takes and must match the captions in initUi. Buttons are
// 57 wide, so the camera button's centre, 580 + 28.5 = 608.5, equals its caption's, 567 + 41.5.
const StepLook kSteps[4] = {
    {430, "test_icon_wifi.png", 427, 65},
    {580, "test_icon_camera.png", 567, 83},
    {729, "test_icon_volume.png", 716, 83},
    {879, "test_icon_microphone.png", 866, 83},
};

} // namespace

DeviceDetectionWidget::DeviceDetectionWidget(QWidget *parent) : QWidget(parent)
{
    ImageResources::init();
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    // The lobby closes the wizard from inside the wizard's own signals: release it afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    GlobalValue *global = GlobalValue::instance();
    // primaryScreen() is null when no screen is connected; the design size then serves as the
    // area.
    QScreen *screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry()
                              : QRect(0, 0, GlobalValue::DesignWidth, GlobalValue::DesignHeight);
    // Must precede initUi, whose positions, font sizes and icon sizes are computed from
    // GlobalValue's scale.
    global->setScreen(area.width(), area.height());
    resize(global->screenWidth, global->screenHeight);
    initUi();
}

DeviceDetectionWidget::~DeviceDetectionWidget()
{
    // Covers destruction without a close event. After a normal close this is the second call,
    // which the camera page's running flag keeps away from the engine.
    stopChecks();
}

void DeviceDetectionWidget::initUi()
{
    GlobalValue *global = GlobalValue::instance();

    // Created first, so the widgets made after it lie above it.
    m_background = new QLabel(this);
    m_background->setStyleSheet(
        QStringLiteral("QLabel{border-image: url(:/Image/DeviceDetection/test_background_img.png);}"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_background);

    m_backBtn = DeviceCheckParts::pictureButton(this, QStringLiteral("btn_back.png"), 28, 42, 57, 57);
    m_stepLine = DeviceCheckParts::pictureLabel(this, QStringLiteral("test_img_line.png"), 478, 107, 408, 8);

    const QString captions[4] = {tr("network check"), tr("Camera check"), tr("Speaker check"),
                                 tr("Microphone check")};
    const QString captionStyle = QStringLiteral("QLabel{font-size:%1px;font-family:微软雅黑;font-weight:400;"
                                                "color:rgba(255,255,255,1);line-height:25px;}");
    for (int step = 0; step < 4; ++step) {
        const StepLook &look = kSteps[step];
        auto *button = new QPushButton(this);
        // Placed before styling, because the radius is half the smaller scaled side: 57 pixels
        // give 28, which makes the button round.
        global->place(button, look.buttonX, 80, 57, 57);
        button->setStyleSheet(
            QStringLiteral("QPushButton{background:rgba(245,198,78,1);border-radius: %1px;}")
                .arg(qMin(button->width(), button->height()) / 2));
        button->setIcon(QIcon(DeviceCheckParts::picture(QLatin1String(look.icon))));
        button->setIconSize(QSize(int(36 * global->xScale), int(36 * global->yScale)));
        m_stepBtns[step] = button;

        QLabel *caption = DeviceCheckParts::textLabel(this, captions[step], captionStyle, 16, look.captionX,
                                                      157, look.captionWidth, 16);
        caption->setAlignment(Qt::AlignCenter);
        m_stepCaptions[step] = caption;
    }

    m_stack = new QStackedWidget(this);
    global->place(m_stack, 0, 173, 1366, 555);
    // Created without a parent; insertWidget makes the stack their parent, and with it their
    // owner.
    m_startPage = new StartCheckWidget;
    m_netPage = new NetCheckWidget;
    m_cameraPage = new CameraCheckWidget;
    m_speakerPage = new SpeakerCheckWidget;
    m_microphonePage = new MicrophoneCheckWidget;
    m_problemPage = new ProblemCheckWidget;
    // The page constant is the stack index that setCurrentIndex receives later. insertWidget
    // appends when an index lies past the end, so the pages go in by ascending constant.
    m_stack->insertWidget(StartPage, m_startPage);
    m_stack->insertWidget(NetPage, m_netPage);
    m_stack->insertWidget(CameraPage, m_cameraPage);
    m_stack->insertWidget(SpeakerPage, m_speakerPage);
    m_stack->insertWidget(MicrophonePage, m_microphonePage);
    m_stack->insertWidget(ProblemPage, m_problemPage);
    m_stack->setCurrentIndex(StartPage);

    connect(m_backBtn, &QPushButton::clicked, this, &DeviceDetectionWidget::slotRet);
    connect(m_startPage, &StartCheckWidget::sigJumpToNet, this, &DeviceDetectionWidget::slotJumpToNet);
    connect(m_netPage, &NetCheckWidget::sigJumpToCamera, this, &DeviceDetectionWidget::slotJumpToCamera);
    connect(m_netPage, &NetCheckWidget::sigNetError, this, &DeviceDetectionWidget::slotNetError);
    connect(m_cameraPage, &CameraCheckWidget::sigJumpToSpeaker, this,
            &DeviceDetectionWidget::slotJumpToSpeaker);
    connect(m_speakerPage, &SpeakerCheckWidget::sigJumpToMicrophone, this,
            &DeviceDetectionWidget::slotJumpToMicrophone);
    connect(m_microphonePage, &MicrophoneCheckWidget::sigAllFinished, this,
            &DeviceDetectionWidget::slotAllFinished);
}

MidwayExitWidget *DeviceDetectionWidget::midwayExitDialog() const
{
    return m_midwayExit;
}

NetErrorWidget *DeviceDetectionWidget::netErrorDialog() const
{
    return m_netError;
}

CheckOkWidget *DeviceDetectionWidget::checkOkDialog() const
{
    return m_checkOk;
}

TechnologySupportWidget *DeviceDetectionWidget::supportDialog() const
{
    return m_support;
}

// --- step marks --------------------------------------------------------------------------------

void DeviceDetectionWidget::markStep(int step, bool passed)
{
    // step must be 0 to 3; it is not checked here. The icon is removed because it would be drawn
    // over the result picture. The new rule is appended: it keeps the round shape set earlier, and
    // of equal rules the last one wins, so a step can be marked again.
    QPushButton *button = m_stepBtns[step];
    button->setIcon(QIcon());
    button->setStyleSheet(
        button->styleSheet() +
        QStringLiteral("QPushButton{border-image:url(:/Image/DeviceDetection/%1);}")
            .arg(passed ? QStringLiteral("test_icon_pass.png") : QStringLiteral("test_icon_failed.png")));
}

void DeviceDetectionWidget::setNetworkResult(bool passed)
{
    markStep(0, passed);
}

void DeviceDetectionWidget::setCameraResult(bool passed)
{
    markStep(1, passed);
}

void DeviceDetectionWidget::setSpeakerResult(bool passed)
{
    markStep(2, passed);
}

void DeviceDetectionWidget::setMicrophoneResult(bool passed)
{
    markStep(3, passed);
}

// --- page order --------------------------------------------------------------------------------

void DeviceDetectionWidget::slotJumpToNet()
{
    if (m_ended)
        return;
    m_stack->setCurrentIndex(NetPage);
    m_netPage->startCheck();
}

void DeviceDetectionWidget::slotJumpToCamera()
{
    if (m_ended)
        return;
    // The page that just ended has stored its result before signalling, so the mark is read from
    // GlobalValue.
    setNetworkResult(GlobalValue::instance()->netPass);
    m_stack->setCurrentIndex(CameraPage);
    m_cameraPage->startCheck();
}

void DeviceDetectionWidget::slotJumpToSpeaker()
{
    if (m_ended)
        return;
    // The camera test is not stopped here; slotAllFinished or stopChecks ends it.
    setCameraResult(GlobalValue::instance()->cameraPass);
    m_stack->setCurrentIndex(SpeakerPage);
    m_speakerPage->startCheck();
}

void DeviceDetectionWidget::slotJumpToMicrophone()
{
    if (m_ended)
        return;
    setSpeakerResult(GlobalValue::instance()->speakerPass);
    m_stack->setCurrentIndex(MicrophonePage);
    m_microphonePage->startCheck();
}

void DeviceDetectionWidget::slotAllFinished()
{
    if (m_ended)
        return;
    const GlobalValue *global = GlobalValue::instance();
    setMicrophoneResult(global->micPass);
    // Written however the checks went, so a run with failed devices counts as well.
    ClientConfig::instance()->writeSetting(QStringLiteral("CLIENT"), QStringLiteral("isfirstlogin"),
                                           QStringLiteral("1"));
    m_cameraPage->setTestRunning(false);
    // The network result is not part of this condition: a run with a failed network and three
    // working devices still gets the success dialog.
    if (global->cameraPass && global->speakerPass && global->micPass) {
        m_checkOk = new CheckOkWidget(this);
        connect(m_checkOk, &CheckOkWidget::sigOk, this, &DeviceDetectionWidget::sigClose);
        raiseDialog(m_checkOk);
    } else {
        m_stack->setCurrentIndex(ProblemPage);
        m_problemPage->showProblems();
        // UniqueConnection keeps a second finished run from connecting again, which would make one
        // click call the slot twice.
        connect(m_problemPage, &ProblemCheckWidget::sigHelp, this, &DeviceDetectionWidget::slotHelp,
                Qt::UniqueConnection);
        connect(m_problemPage, &ProblemCheckWidget::sigAgain, this, &DeviceDetectionWidget::slotAgain,
                Qt::UniqueConnection);
    }
    // Sent for both outcomes, after the result is on screen.
    sendDeviceReport();
}

void DeviceDetectionWidget::sendDeviceReport()
{
    const GlobalValue *global = GlobalValue::instance();
    // The report carries translated words, so their text depends on the installed translation.
    const auto status = [](bool passed) { return passed ? tr("ok") : tr("no"); };
    const QString version =
        ClientConfig::instance()->readUpdate(QStringLiteral("update"), QStringLiteral("version"));
    HttpInterFace::instance()->PostDeviceInfo(version, global->audioInfo, global->cameraInfo, global->micInfo,
                                              status(global->cameraPass), status(global->speakerPass),
                                              status(global->micPass), global->networkQuality, 0);
}

void DeviceDetectionWidget::slotAgain()
{
    // Passes the request on; the pages, step marks and stored results are not reset here.
    emit sigAgain();
}

// --- dialogs -----------------------------------------------------------------------------------

void DeviceDetectionWidget::raiseDialog(QWidget *dialog)
{
    // Covers the whole window, so clicks do not reach the pages beneath. The size is taken once,
    // at opening.
    dialog->setGeometry(0, 0, width(), height());
    dialog->show();
    dialog->raise();
}

void DeviceDetectionWidget::dropDialog(QWidget *dialog)
{
    if (!dialog)
        return;
    // deleteLater, because the slots calling this may run inside a signal of the same dialog;
    // deleting it at once would destroy the sender during its own emit. hide() takes it off the
    // screen immediately.
    dialog->hide();
    dialog->deleteLater();
}

void DeviceDetectionWidget::slotHelp()
{
    // Replaces a dialog from an earlier click, so that they do not pile up.
    dropDialog(m_support);
    m_support = new TechnologySupportWidget(this);
    connect(m_support, &TechnologySupportWidget::sigOk, this,
            &DeviceDetectionWidget::slotTechnologySupportWidgetOk);
    connect(m_support, &TechnologySupportWidget::sigClose, this,
            &DeviceDetectionWidget::slotTechnologySupportWidgetClose);
    raiseDialog(m_support);
}

void DeviceDetectionWidget::slotTechnologySupportWidgetOk()
{
    dropDialog(m_support);
    emit sigClose();
}

void DeviceDetectionWidget::slotTechnologySupportWidgetClose()
{
    // Unlike the OK answer, this leaves the wizard open on the page beneath.
    dropDialog(m_support);
}

void DeviceDetectionWidget::slotRet()
{
    // Opening the exit question does not pause the check: the current page's test goes on beneath
    // it, and "continue" just removes the dialog.
    dropDialog(m_midwayExit);
    m_midwayExit = new MidwayExitWidget(this);
    connect(m_midwayExit, &MidwayExitWidget::sigExit, this, &DeviceDetectionWidget::slotMidwayExit);
    connect(m_midwayExit, &MidwayExitWidget::sigContinue, this, &DeviceDetectionWidget::slotMidwayContinue);
    raiseDialog(m_midwayExit);
}

void DeviceDetectionWidget::slotMidwayExit()
{
    // The dialog needs no removal of its own: as a child it is destroyed with the wizard.
    emit sigClose();
}

void DeviceDetectionWidget::slotMidwayContinue()
{
    dropDialog(m_midwayExit);
}

void DeviceDetectionWidget::slotNetError()
{
    // Marked failed right away, before the user chooses between leaving and going on.
    setNetworkResult(false);
    dropDialog(m_netError);
    m_netError = new NetErrorWidget(this);
    connect(m_netError, &NetErrorWidget::sigExit, this, &DeviceDetectionWidget::slotNetErrorExit);
    connect(m_netError, &NetErrorWidget::sigContinue, this, &DeviceDetectionWidget::slotNetErrorContinue);
    raiseDialog(m_netError);
}

void DeviceDetectionWidget::slotNetErrorExit()
{
    emit sigClose();
}

void DeviceDetectionWidget::slotNetErrorContinue()
{
    // After the end this must not start the camera test, just as in slotJumpToCamera.
    if (m_ended)
        return;
    dropDialog(m_netError);
    // Marks the step again from the stored result; this later rule replaces the failed mark set by
    // slotNetError.
    setNetworkResult(GlobalValue::instance()->netPass);
    m_stack->setCurrentIndex(CameraPage);
    m_cameraPage->startCheck();
}

// --- end ---------------------------------------------------------------------------------------

void DeviceDetectionWidget::closeEvent(QCloseEvent *event)
{
    // Stops the tests while the pages still exist; WA_DeleteOnClose deletes the window after an
    // accepted close.
    stopChecks();
    QWidget::closeEvent(event);
}

void DeviceDetectionWidget::stopChecks()
{
    // A verdict still queued when the wizard closes must not start the next page's test.
    m_ended = true;
    // Follows the flag on purpose: a signal that a page sends while stopping already finds m_ended
    // set, and the slots that change pages return at once. The pages exist here because the
    // constructor creates them in initUi.
    m_netPage->stopCheck();
    m_cameraPage->stopTest();
    m_speakerPage->stopTest();
    m_microphonePage->stopTest();
}
