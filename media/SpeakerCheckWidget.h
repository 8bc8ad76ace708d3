#pragma once

#include "media/DeviceCheckPage.h"

class QLabel;

// The speaker page of the device check: plays the test sound through the playback device in use
// and asks whether the student hears it.
class SpeakerCheckWidget : public DeviceCheckPage
{
    Q_OBJECT

public:
    explicit SpeakerCheckWidget(QWidget *parent = nullptr);

    // Entering the page: fills the chooser and plays the test sound when there is a speaker.
    void startCheck();
    void stopTest() override;

    QLabel *careLabel() const { return m_careLabel; }

signals:
    void sigJumpToMicrophone();

public slots:
    void slotCannot();
    void slotCan();
    void speaker_combox_changed(int index);

private:
    bool loadDevices();

    QLabel *m_careLabel = nullptr;
};
