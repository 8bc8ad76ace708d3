#pragma once

#include "media/DeviceCheckPage.h"

class QLabel;
class QProgressBar;

// The microphone page of the device check: runs the recording test, shows the level on a bar
// and asks whether the bar moves. Its answer ends the run.
class MicrophoneCheckWidget : public DeviceCheckPage
{
    Q_OBJECT

public:
    explicit MicrophoneCheckWidget(QWidget *parent = nullptr);

    // Entering the page: fills the chooser, stops the speaker page's test sound and starts the
    // recording test when there is a microphone.
    void startCheck();
    void stopTest() override;

    QProgressBar *levelBar() const { return m_levelBar; }
    QLabel *careLabel() const { return m_careLabel; }

    // The bar's value for a volume report of the engine's 0 to 255 scale, within 0 to 100.
    static int levelFor(int volume);

signals:
    void sigAllFinished();

public slots:
    void slotCannot();
    void slotCan();
    void audioVolume(int uid, int iTotalVolume);
    void micro_combox_changed(int index);

private:
    bool loadDevices();

    QProgressBar *m_levelBackground = nullptr;
    QProgressBar *m_levelBar = nullptr;
    QLabel *m_careLabel = nullptr;
};
