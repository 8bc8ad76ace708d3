#pragma once

#include "media/DeviceCheckDialog.h"

class QPushButton;

// Tells that the network was too bad to measure; the student leaves or goes on to the camera.
class NetErrorWidget : public DeviceCheckDialog
{
    Q_OBJECT

public:
    explicit NetErrorWidget(QWidget *parent = nullptr);

    QPushButton *exitButton() const { return m_exitBtn; }
    QPushButton *continueButton() const { return m_continueBtn; }

signals:
    void sigExit();
    void sigContinue();

private:
    QPushButton *m_exitBtn = nullptr;
    QPushButton *m_continueBtn = nullptr;
};
