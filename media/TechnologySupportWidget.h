#pragma once

#include "media/DeviceCheckDialog.h"

class QLineEdit;
class QPushButton;

// The request for technical support: the student leaves a QQ number or a telephone number,
// which is sent as a feedback entry.
class TechnologySupportWidget : public DeviceCheckDialog
{
    Q_OBJECT

public:
    explicit TechnologySupportWidget(QWidget *parent = nullptr);

    QLineEdit *contactField() const { return m_contact; }
    QPushButton *okButton() const { return m_okBtn; }
    QPushButton *closeButton() const { return m_closeBtn; }

signals:
    void sigOk();
    void sigClose();

public slots:
    void ok_clicked();

private:
    QPushButton *m_closeBtn = nullptr;
    QLineEdit *m_contact = nullptr;
    QPushButton *m_okBtn = nullptr;
    bool m_sending = false;
};
