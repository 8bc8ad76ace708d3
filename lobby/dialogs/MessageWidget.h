#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// The frameless prompt box of the lobby and the classroom windows. The type fixes the button set:
// 0 a notice with Sure, 1 Cancel and Quit, 2 Cancel and Sure, anything else no button.
// The box never closes itself: its creator connects the signals and closes, hides or deletes it.
class MessageWidget : public QWidget
{
    Q_OBJECT

public:
    enum Type
    {
        Notice = 0,
        CancelQuit = 1,
        CancelSure = 2
    };

    explicit MessageWidget(int type, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    void setContent(const QString &content);

    int type() const { return m_iType; }

signals:
    void sigSureClicked();
    void sigCancelClicked();
    void sigQuitClicked();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyButtonSet();

    int m_iType;
    QLabel *m_pTitleLabel = nullptr;
    QLabel *m_pContentLabel = nullptr;
    QPushButton *m_pSureBtn = nullptr;
    QPushButton *m_pCancelBtn = nullptr;
    QPushButton *m_pQuitBtn = nullptr;
};
