#pragma once

#include "activities/AnswerCardClocks.h"

#include <QString>
#include <QWidget>

#include <memory>

class AnswerOptions;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

// The multiple-choice answer card: a veil over the page with a small panel of two to six
// lettered options, a confirm button and a 15-second countdown. Confirming sends the
// "i-clicker" answer and reports it; the window then closes the card. When the countdown runs
// out the card hides itself and sends nothing.
class OptionWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int CountdownSeconds = AnswerCardClocks::CountdownSeconds;
    static constexpr int AnswerClockMs = AnswerCardClocks::AnswerClockMs;

    // Builds the card for an area of width x height and starts the countdown; not shown.
    OptionWidget(int width, int height, QWidget *parent = nullptr);
    ~OptionWidget() override;

    // Starts the answer clock, lays out the first optionCount options (2 to 6; other counts
    // show none), keeps the right answer.
    void setOptions(int optionCount, const QString &rightAnswer);
    void setIcon(int icon) { m_iIcon = icon; }
    void stopCountDown();

    QString chosenAnswer() const { return m_strChosen; }
    int elapsedMs() const { return m_clocks.elapsedMs(); }
    QString countDownText() const;
    bool isAnswerClockActive() const;
    bool isCountDownActive() const;

signals:
    void sigOwerAnswer(bool bRight, QString strRightAnswer, QString strData);

public slots:
    void sure_btn_clicked();
    void answer_btn_clicked(int index);
    void time_out();
    void slotCountDownTimer();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_pPanel = nullptr;
    std::unique_ptr<AnswerOptions> m_pOptions;
    QPushButton *m_pSureBtn = nullptr;
    QString m_strRightAnswer;
    QString m_strChosen;
    QHBoxLayout *m_pFirstRow = nullptr;
    QHBoxLayout *m_pSecondRow = nullptr;
    QHBoxLayout *m_pSureRow = nullptr;
    QVBoxLayout *m_pPanelLayout = nullptr;
    int m_iWidth = 0;
    int m_iHeight = 0;
    int m_iIcon = 1;
    // The countdown and the answer clock.
    AnswerCardClocks m_clocks;
    QLabel *m_pCountDownLabel = nullptr;
    bool m_bSubmitted = false;
};
