#pragma once

#include "activities/AnswerResultText.h"

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;
class QTimer;
class QVBoxLayout;

// The answer result pop-up of the plain answer card: a right or wrong picture with the right
// answer written into it when the student was wrong. Its close timer or close button reports
// sigClose with the submitted answer's text; the window then closes it.
class AnswerHintPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int CloseAfterMs = 3000;
    static constexpr int LargeDesktopWidth = 1920;

    // Sized by the desktop's available width.
    explicit AnswerHintPage(QWidget *parent = nullptr);
    // As above, for a desktop of the given available width.
    AnswerHintPage(QWidget *parent, int desktopWidth);

    // Shows the result, keeps strData and (re)starts the close timer.
    void showResult(bool bRight, QString strRightAnswer, QString strData);
    void stopCloseTimer();
    QString resultData() const { return m_strData; }

    bool isLargeDesktop() const { return m_bLargeDesktop; }
    bool isCloseTimerActive() const;

signals:
    void sigClose(QString strData);

public slots:
    void close_time_out();
    void close_widget();

private:
    QVBoxLayout *m_pLayout = nullptr;
    AnswerResultText m_text;
    QLabel *m_pPictureLabel = nullptr;
    QTimer *m_pCloseTimer = nullptr;
    QPushButton *m_pCloseBtn = nullptr;
    bool m_bLargeDesktop = false;
    QString m_strData;
};
