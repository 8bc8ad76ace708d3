#pragma once

#include "media/DeviceCheckPage.h"

class ImageVideo;
class QLabel;

// The camera page of the device check: lists the cameras, shows the selected one's picture
// through the engine's camera test and asks whether the student can see it.
class CameraCheckWidget : public DeviceCheckPage
{
    Q_OBJECT

public:
    explicit CameraCheckWidget(QWidget *parent = nullptr);

    // Entering the page: fills the chooser and starts the camera test when there is a camera.
    void startCheck();
    // Starts or stops the camera test; stopping puts the black placeholder back.
    void setTestRunning(bool on);
    void stopTest() override { setTestRunning(false); }

    ImageVideo *preview() const { return m_preview; }
    QLabel *placeholder() const { return m_placeholder; }
    QLabel *carePicture() const { return m_carePicture; }
    QLabel *careText() const { return m_careText; }

signals:
    void sigJumpToSpeaker();

public slots:
    void slotCannot();
    void slotCan();
    void first_frame();
    void camera_combox_changed(int index);

private:
    // True when there is a camera.
    bool loadDevices();

    QLabel *m_placeholder = nullptr;
    ImageVideo *m_preview = nullptr;
    QLabel *m_carePicture = nullptr;
    QLabel *m_careText = nullptr;
};
