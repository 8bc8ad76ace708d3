#pragma once

#include "media/DeviceCheckDialog.h"

class QPushButton;

// Asks whether to leave the device check midway.
class MidwayExitWidget : public DeviceCheckDialog
{
    Q_OBJECT

public:
    explicit MidwayExitWidget(QWidget *parent = nullptr);

    QPushButton *exitButton() const { return m_exitBtn; }
    QPushButton *continueButton() const { return m_continueBtn; }

    // The exit and continue buttons that this dialog and the network-error dialog share.
    static void addExitAndContinue(DeviceCheckDialog *dialog, QPushButton **exitBtn,
                                   QPushButton **continueBtn);

signals:
    void sigExit();
    void sigContinue();

private:
    QPushButton *m_exitBtn = nullptr;
    QPushButton *m_continueBtn = nullptr;
};
