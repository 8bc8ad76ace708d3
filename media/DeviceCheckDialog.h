#pragma once

#include <QWidget>

class QLabel;

// The device check's dialogs lie over the whole wizard: a faint dark veil and a card picture.
class DeviceCheckDialog : public QWidget
{
    Q_OBJECT

public:
    explicit DeviceCheckDialog(QWidget *parent = nullptr);

    QLabel *textLabel() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *event) override;

    QLabel *m_picture = nullptr;
    QLabel *m_text = nullptr;
};
