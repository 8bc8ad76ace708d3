#pragma once

#include "media/DeviceCheckDialog.h"

class QPushButton;

// The success dialog of a run whose camera, speaker and microphone checks passed.
class CheckOkWidget : public DeviceCheckDialog
{
    Q_OBJECT

public:
    explicit CheckOkWidget(QWidget *parent = nullptr);

    QPushButton *okButton() const { return m_okBtn; }

signals:
    void sigOk();

private:
    QPushButton *m_okBtn = nullptr;
};
