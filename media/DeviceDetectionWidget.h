#pragma once

#include <QPointer>
#include <QWidget>

class CameraCheckWidget;
class CheckOkWidget;
class MicrophoneCheckWidget;
class MidwayExitWidget;
class NetCheckWidget;
class NetErrorWidget;
class ProblemCheckWidget;
class QLabel;
class QPushButton;
class QStackedWidget;
class SpeakerCheckWidget;
class StartCheckWidget;
class TechnologySupportWidget;

// The device-check wizard: one frameless window over the available desktop that walks the
// student through the network, camera, speaker and microphone checks, marks each step, and
// at the end shows the success dialog or the failed checks and sends one device report.
//
// The lobby creates it without a parent, shows it, and closes it on sigClose or sigAgain (for
// sigAgain it then opens a new one). Closing stops every device test still running and releases
// the wizard with its pages by deferred deletion.
class DeviceDetectionWidget : public QWidget
{
    Q_OBJECT

public:
    // Stack indexes of the pages.
    enum Page
    {
        StartPage = 0,
        NetPage = 1,
        CameraPage = 2,
        SpeakerPage = 3,
        MicrophonePage = 4,
        ProblemPage = 5
    };

    explicit DeviceDetectionWidget(QWidget *parent = nullptr);
    ~DeviceDetectionWidget() override;

    void setNetworkResult(bool passed);
    void setCameraResult(bool passed);
    void setSpeakerResult(bool passed);
    void setMicrophoneResult(bool passed);

    QStackedWidget *stack() const { return m_stack; }
    QPushButton *backButton() const { return m_backBtn; }
    // Step buttons and their captions: 0 network, 1 camera, 2 speaker, 3 microphone.
    QPushButton *stepButton(int step) const { return m_stepBtns[step]; }
    QLabel *stepCaption(int step) const { return m_stepCaptions[step]; }
    StartCheckWidget *startPage() const { return m_startPage; }
    NetCheckWidget *netPage() const { return m_netPage; }
    CameraCheckWidget *cameraPage() const { return m_cameraPage; }
    SpeakerCheckWidget *speakerPage() const { return m_speakerPage; }
    MicrophoneCheckWidget *microphonePage() const { return m_microphonePage; }
    ProblemCheckWidget *problemPage() const { return m_problemPage; }
    // The dialog raised last of each kind, while it is there.
    MidwayExitWidget *midwayExitDialog() const;
    NetErrorWidget *netErrorDialog() const;
    CheckOkWidget *checkOkDialog() const;
    TechnologySupportWidget *supportDialog() const;

signals:
    void sigAgain();
    void sigClose();

public slots:
    void slotRet();
    void slotMidwayExit();
    void slotMidwayContinue();
    void slotJumpToNet();
    void slotJumpToCamera();
    void slotNetError();
    void slotNetErrorExit();
    void slotNetErrorContinue();
    void slotJumpToSpeaker();
    void slotJumpToMicrophone();
    void slotAllFinished();
    void slotHelp();
    void slotTechnologySupportWidgetOk();
    void slotAgain();
    void slotTechnologySupportWidgetClose();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void initUi();
    void markStep(int step, bool passed);
    // Ends every device test this run started.
    void stopChecks();
    void sendDeviceReport();
    // Shows a dialog over the whole wizard.
    void raiseDialog(QWidget *dialog);
    // Hides a dialog and lets it go.
    static void dropDialog(QWidget *dialog);

    QLabel *m_background = nullptr;
    QPushButton *m_backBtn = nullptr;
    QLabel *m_stepLine = nullptr;
    QPushButton *m_stepBtns[4] = {};
    QLabel *m_stepCaptions[4] = {};
    QStackedWidget *m_stack = nullptr;
    StartCheckWidget *m_startPage = nullptr;
    NetCheckWidget *m_netPage = nullptr;
    CameraCheckWidget *m_cameraPage = nullptr;
    SpeakerCheckWidget *m_speakerPage = nullptr;
    MicrophoneCheckWidget *m_microphonePage = nullptr;
    ProblemCheckWidget *m_problemPage = nullptr;
    QPointer<MidwayExitWidget> m_midwayExit;
    QPointer<NetErrorWidget> m_netError;
    QPointer<CheckOkWidget> m_checkOk;
    QPointer<TechnologySupportWidget> m_support;
    bool m_ended = false;
};
