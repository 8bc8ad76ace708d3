#pragma once

#include "activities/AnswerResultText.h"

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;
class QTimer;
class QVBoxLayout;

// The answer result pop-up of the themed answer card: the shared dim backdrop over the covered
// area, a right or wrong frame with the theme's end picture (answer modes 0 and 1) and the
// right answer written into it when the student was wrong. Reports sigClose like AnswerHintPage.
class AnswerHintPageBigClass : public QWidget
{
    Q_OBJECT
public:
    static constexpr int CloseAfterMs = 2000;

    AnswerHintPageBigClass(int width, int height, QWidget *parent = nullptr);

    // 0 smash-egg, 1 dig-treasure, 2 plain; mode 2 shows no end picture.
    void setAnswerMode(int mode);
    int answerMode() const { return m_iMode; }
    // Shows the result, keeps strData and (re)starts the close timer.
    void showResult(bool bRight, QString strRightAnswer, QString strData);
    QString resultData() const { return m_strData; }
    bool isCloseTimerActive() const;

signals:
    void sigClose(QString strData);

public slots:
    void close_time_out();
    void close_widget();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_iWidth = 0;
    int m_iHeight = 0;
    QVBoxLayout *m_pLayout = nullptr;
    QLabel *m_pPictureLabel = nullptr;
    QLabel *m_pModePicture = nullptr;
    AnswerResultText m_text;
    QTimer *m_pCloseTimer = nullptr;
    QPushButton *m_pCloseBtn = nullptr;
    QString m_strData;
    int m_iMode = 0;
};
