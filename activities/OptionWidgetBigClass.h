#pragma once

#include "activities/AnswerCardClocks.h"

#include <QCursor>
#include <QString>
#include <QWidget>

#include <memory>

class AnswerOptions;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTimer;
class QVBoxLayout;

// The themed answer card of the large class. Answer mode 0 (smash-egg) and 1 (dig-treasure)
// lay the options as pictures along a strip at the foot of the covered area: a click sends the
// answer at once and plays eight frames on the clicked picture before reporting it. Mode 2 is
// the plain card, as a bar near the foot or as a centred panel over a veil, sent by its confirm
// button. The 15-second countdown hides the card when it runs out.
class OptionWidgetBigClass : public QWidget
{
    Q_OBJECT
public:
    static constexpr int CountdownSeconds = AnswerCardClocks::CountdownSeconds;
    static constexpr int AnswerClockMs = AnswerCardClocks::AnswerClockMs;
    static constexpr int FrameMs = 100;
    static constexpr int FrameCount = 8;

    // Builds the card in its smash-egg look for an area of width x height and starts the
    // countdown; not shown.
    OptionWidgetBigClass(int width, int height, QWidget *parent = nullptr);
    ~OptionWidgetBigClass() override;

    // Gives the card its look, once; bar matters only in mode 2.
    void setAnswerMode(int mode, bool bar);
    // Starts the answer clock, lays out the first optionCount options for the look (2 to 6;
    // other counts show none), keeps the right answer. Comes after setAnswerMode.
    void setOptions(int optionCount, QString rightAnswer);
    void setIcon(int icon) { m_iIcon = icon; }
    void stopCountDown();

    // Strip height and option side of the smash-egg and dig-treasure looks.
    int stripHeight() const { return m_iStripHeight; }
    int optionSide() const { return m_iOptionSide; }
    int answerMode() const { return m_iMode; }
    QString chosenAnswer() const { return m_strChosen; }
    int elapsedMs() const { return m_clocks.elapsedMs(); }
    QString countDownText() const;
    // The animation frame the next frame tick shows (1 to 8), 9 when the next tick reports.
    int nextFrame() const { return m_iFrame; }
    bool isAnswerClockActive() const;
    bool isCountDownActive() const;
    bool isFrameTimerActive() const;

signals:
    void sigOwerAnswer(bool bRight, QString strRightAnswer, QString strData);

public slots:
    void answer_btn_clicked(int index);
    void slotPicTimer();
    void time_out();
    void slotCountDownTimer();
    void sure_btn_clicked();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void setPromptLayout(QLayout *layout);

    QLabel *m_pPromptLabel = nullptr;
    std::unique_ptr<AnswerOptions> m_pOptions;
    QString m_strRightAnswer;
    QString m_strChosen;
    QHBoxLayout *m_pFirstRow = nullptr;
    QHBoxLayout *m_pSecondRow = nullptr;
    QHBoxLayout *m_pSureRow = nullptr;
    QVBoxLayout *m_pPanelLayout = nullptr;
    QCursor m_cursor;
    int m_iWidth = 0;
    int m_iHeight = 0;
    int m_iStripHeight = 0;
    int m_iOptionSide = 0;
    QTimer *m_pFrameTimer = nullptr;
    QPushButton *m_pClickedBtn = nullptr;
    int m_iMode = 0;
    // The countdown and the answer clock.
    AnswerCardClocks m_clocks;
    QLabel *m_pCountDownLabel = nullptr;
    QLabel *m_pCaptionLabel = nullptr;
    int m_iIcon = 0;
    QString m_strSentData;
    QPushButton *m_pSureBtn = nullptr;
    bool m_bVeil = false;
    // Each card counts its own animation from the first frame.
    int m_iFrame = 1;
    bool m_bLookSet = false;
    bool m_bRowFramed = false;
    bool m_bSubmitted = false;
};
