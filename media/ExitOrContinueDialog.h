#pragma once

#include "media/DeviceCheckDialog.h"

class QPushButton;

// A device-check dialog that lets the student leave the check or go on with it: the layout that
// the leave-midway and the network-error dialogs share.
class ExitOrContinueDialog : public DeviceCheckDialog
{
    Q_OBJECT

public:
    explicit ExitOrContinueDialog(QWidget *parent = nullptr);

    QPushButton *exitButton() const { return m_exitBtn; }
    QPushButton *continueButton() const { return m_continueBtn; }

signals:
    void sigExit();
    void sigContinue();

private:
    QPushButton *m_exitBtn = nullptr;
    QPushButton *m_continueBtn = nullptr;
};
