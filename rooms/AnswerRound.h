#pragma once

#include "activities/AnswerHintPage.h"
#include "activities/OptionWidget.h"
#include "rooms/AnswerRecord.h"
#include "rooms/RoomDispatch.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class BoardTools;
class RoomPages;

// The teacher's answer round ("i-clicker"): the answer card where the room lays it, the result
// pop-up on its dim layer over the page shown, the class's answers and their statistics page.
class AnswerRound : public QObject
{
    Q_OBJECT

public:
    AnswerRound(BoardTools *board, RoomPages *pages);

    // What the room decides.
    struct Rules
    {
        // Only answers equal to the right answer are listed; else every answer is.
        bool rightAnswersOnly = false;
        // A question is closed once: a second close (the teacher's end after the pop-up closed
        // by itself) does nothing, so the own answer is never listed twice.
        bool closeOnce = false;
        // The own answer is listed when the card reports it (under the own account, in the order
        // the answers came), not when its result closes.
        bool ownAnswerAtReport = false;
        // A student is listed once a question: an answer that comes again from a listed account
        // (one with a known id) is not listed again.
        bool oneAnswerEach = false;
    };
    void setRules(const Rules &rules) { m_rules = rules; }
    const Rules &rules() const { return m_rules; }
    struct Hooks
    {
        // The answer card of the teacher's question, where the room lays it (none by default).
        std::function<void(int optionCount, const QString &rightAnswer)> openCard;
        // The own answer on the card was right or wrong.
        std::function<void(bool right)> cardResult;
        // The statistics page after a question closed (default: over the page shown).
        std::function<void()> showStatistics;
    };
    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }
    const Hooks &hooks() const { return m_hooks; }

    // "i-clicker": the answer round ("open", "submit", "end", "close").
    RoomDispatch::Domain clickerRow();
    // Its steps, for rooms that choose between cards.
    void clickerOpen(const RoomMessage &message);
    void clickerSubmit(const RoomMessage &message);
    void clickerEnd();
    void clickerClose();
    // A new question is asked: the last question's card (unanswered), answers and result pop-up
    // go (a result still showing or still running closes nothing and lists nothing any more), and
    // the new question may be closed again.
    void nextQuestion();

    // The card the room laid (it reports to close_option_widget), and its closing.
    void setCard(OptionWidget *card);
    QPointer<OptionWidget> &card() { return m_pOptionWidget; }
    void closeOptionWidget();
    // The result pop-up closed, or the teacher ended the question: the own answer (strData, the
    // card's "submit" message, or empty) joins the class's answers and the statistics page opens.
    void closeAnswerSheet(const QString &strData);
    // The result pop-up on its dim layer over the page shown, sized to that page (an earlier one
    // goes first); null when the room has no board.
    AnswerHintPage *openAnswerResult(bool bRight, const QString &rightAnswer, const QString &data);
    // The result pop-up and its dim layer go together.
    void closeAnswerResult();
    // The result pop-up and its dim layer closed and forgotten with the pop-up's time running on:
    // when it is up, the pop-up closes the question as its own close does, and then goes. The next
    // question or the class's end takes it before without that.
    void forgetAnswerResult();
    QPointer<AnswerHintPage> &resultPage() { return m_pAnswerHintPage; }
    QPointer<QWidget> &resultMask() { return m_pAnswerMask; }
    // Another student answered: the statistics page, when it shows, gets the whole list.
    void feedAnswerPage();
    // What a freshly loaded statistics page gets: every answer (default) or the update form.
    QJsonObject resultsForLoadedPage() const;
    QJsonObject resultsForUpdate() const;

    QList<AnswerRecord> &answers() { return m_listAnswers; }
    // An answer joins the class's answers (once a student with the room's rule).
    void listAnswer(const AnswerRecord &answer);
    QString &rightAnswer() { return m_strRightAnswer; }
    // The current question has been closed (rooms that close a question once).
    bool &sheetClosed() { return m_bAnswerSheetClosed; }
    // Everything of a class gone.
    void reset();

public slots:
    // The answer card reported the student's answer: the card goes and the result pop-up shows
    // over the page shown, one at a time.
    void close_option_widget(bool bRight, QString strRightAnswer, QString strData);
    void close_answer_sheet(QString strData) { closeAnswerSheet(strData); }

private:
    // The own answer that the card reported, under the own account.
    void listOwnAnswer(const QString &strData);
    // The last question's answers and result pop-ups go without closing it.
    void leaveQuestion();
    // The forgotten result pop-up (all when null) and its layer go, without closing the question.
    void dropForgottenResults(AnswerHintPage *page = nullptr);

    struct ForgottenResult
    {
        QPointer<AnswerHintPage> page;
        QPointer<QWidget> mask;
    };

    BoardTools *m_board;
    RoomPages *m_pages;
    Rules m_rules;
    Hooks m_hooks;
    QPointer<OptionWidget> m_pOptionWidget;
    QPointer<AnswerHintPage> m_pAnswerHintPage;
    QPointer<QWidget> m_pAnswerMask;
    QString m_strRightAnswer;
    QList<AnswerRecord> m_listAnswers;
    bool m_bAnswerSheetClosed = false;
    QList<ForgottenResult> m_forgottenResults;
};
