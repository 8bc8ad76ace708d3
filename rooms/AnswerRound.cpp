/*
 * Takes the teacher's "i-clicker" messages through a question. The room's hook lays the answer
 * card, the card's report lands in close_option_widget, which swaps the card for a result pop-up,
 * and the pop-up's close or the teacher's "end" reaches closeAnswerSheet, which opens the
 * statistics. Answers gather in m_listAnswers, filtered by the room's rules, and are cleared when
 * a question is left. A pop-up put out of sight lives on in m_forgottenResults until its own close
 * or the next question. Rules and hooks are read at each step, so a room sets them before the
 * first message.
 */
#include "rooms/AnswerRound.h"

#include "app/HttpInterFace.h"
#include "board/BoardView.h"
#include "lobby/pages/WebViewWidget.h"
#include "platform/system/LogText.h"
#include "rooms/BoardTools.h"
#include "rooms/Discard.h"
#include "rooms/RoomMessage.h"
#include "rooms/RoomPages.h"

#include <QtDebug>

AnswerRound::AnswerRound(BoardTools *board, RoomPages *pages) : m_board(board), m_pages(pages) {}

RoomDispatch::Domain AnswerRound::clickerRow()
{
    return RoomDispatch::commands(
        QStringLiteral("i-clicker"),
        {{QStringLiteral("open"), [this](const RoomMessage &m) { clickerOpen(m); }},
         {QStringLiteral("submit"), [this](const RoomMessage &m) { clickerSubmit(m); },
          RoomDispatch::NeedsContent},
         {QStringLiteral("end"), [this](const RoomMessage &) { clickerEnd(); }},
         {QStringLiteral("close"), [this](const RoomMessage &) { clickerClose(); }}},
        RoomDispatch::NeedsCommand);
}

// Clearing comes before the content check, so an "open" without content still ends the last
// question and merely lays no card. The answer page is only hidden here; clickerClose is what
// empties it.
void AnswerRound::clickerOpen(const RoomMessage &message)
{
    leaveQuestion();
    closeOptionWidget();
    if (WebViewWidget *page = m_pages->answerPage())
        page->hide();
    if (!message.hasContent)
        return;
    // Under closeOnce this flag makes closeAnswerSheet return early, so it has to fall before the
    // new card can report.
    m_bAnswerSheetClosed = false;
    if (m_hooks.openCard)
        m_hooks.openCard(message.intValue(QStringLiteral("optioncount")),
                         message.textValue(QStringLiteral("rightanswer")));
}

// The page is fed even when the answer was filtered out or was a repeat; it then gets the
// unchanged list.
void AnswerRound::clickerSubmit(const RoomMessage &message)
{
    const AnswerRecord answer = AnswerRecord::fromContent(message.content);
    if (!m_rules.rightAnswersOnly || answer.userAnswer == m_strRightAnswer)
        listAnswer(answer);
    feedAnswerPage();
}

void AnswerRound::clickerEnd()
{
    if (m_pOptionWidget)
        m_pOptionWidget->stopCountDown();
    closeOptionWidget();
    // The data is read from the pop-up before the call, because closeAnswerSheet discards the
    // pop-up before it looks for the own answer.
    closeAnswerSheet(m_pAnswerHintPage ? m_pAnswerHintPage->resultData() : QString());
}

void AnswerRound::clickerClose()
{
    m_listAnswers.clear();
    RoomPages::emptyPage(m_pages->answerPage());
    closeAnswerResult();
    closeOptionWidget();
}

void AnswerRound::nextQuestion()
{
    // A card of the last question still open goes unanswered: an answer on it belongs to no
    // question asked now.
    if (m_pOptionWidget)
        m_pOptionWidget->stopCountDown();
    closeOptionWidget();
    leaveQuestion();
    m_bAnswerSheetClosed = false;
}

void AnswerRound::leaveQuestion()
{
    m_listAnswers.clear();
    closeAnswerResult();
    dropForgottenResults();
}

// Only replaces the pointer: an earlier card has to be closed with closeOptionWidget first, or
// nothing here points to it any more.
void AnswerRound::setCard(OptionWidget *card)
{
    connect(card, &OptionWidget::sigOwerAnswer, this, &AnswerRound::close_option_widget);
    m_pOptionWidget = card;
}

// The strings come by value, so they outlive the card that is discarded halfway through. With
// ownAnswerAtReport the own answer is listed before the pop-up check, so it counts even when an
// earlier result is still up.
void AnswerRound::close_option_widget(bool bRight, QString strRightAnswer, QString strData)
{
    qDebug().noquote() << "close_option_widget:" << bRight << LogText::of(strRightAnswer)
                       << LogText::of(strData);
    if (m_hooks.cardResult)
        m_hooks.cardResult(bRight);
    closeOptionWidget();
    if (m_rules.ownAnswerAtReport)
        listOwnAnswer(strData);
    // One result pop-up at a time.
    if (m_pAnswerHintPage)
        return;
    if (AnswerHintPage *hint = openAnswerResult(bRight, strRightAnswer, strData))
        connect(hint, &AnswerHintPage::sigClose, this, &AnswerRound::close_answer_sheet);
}

void AnswerRound::closeAnswerSheet(const QString &strData)
{
    // With closeOnce, the first close sets the flag and goes on; a sigClose or "end" that follows
    // finds it set and returns before listing or opening the statistics again. Without the rule
    // each call runs in full.
    if (m_rules.closeOnce) {
        if (m_bAnswerSheetClosed)
            return;
        m_bAnswerSheetClosed = true;
    }
    closeAnswerResult();
    // With ownAnswerAtReport, listOwnAnswer has already dealt with this answer when the card
    // reported, so it is not listed a second time.
    if (!m_rules.ownAnswerAtReport) {
        if (const std::optional<AnswerRecord> own = AnswerRecord::fromSubmitMessage(strData)) {
            if (!m_rules.rightAnswersOnly || own->userAnswer == m_strRightAnswer)
                listAnswer(*own);
        }
    }
    if (m_hooks.showStatistics)
        m_hooks.showStatistics();
    else
        m_pages->showAnswerStatistics();
}

void AnswerRound::listOwnAnswer(const QString &strData)
{
    std::optional<AnswerRecord> own = AnswerRecord::fromSubmitMessage(strData);
    if (!own)
        return;
    qDebug().noquote() << "icon:" << own->icon;
    // The own account's id replaces whatever id the message gave, so listAnswer can recognise a
    // repeat under oneAnswerEach.
    own->userId = HttpInterFace::instance()->user_id;
    if (!m_rules.rightAnswersOnly || own->userAnswer == m_strRightAnswer)
        listAnswer(*own);
}

// An id of 0 counts as unknown and is not compared. With oneAnswerEach, answers from the ids 7, 0,
// 0 and 7 leave three entries: the first 7 and both zeros.
void AnswerRound::listAnswer(const AnswerRecord &answer)
{
    if (m_rules.oneAnswerEach && answer.userId != 0) {
        for (const AnswerRecord &listed : qAsConst(m_listAnswers)) {
            if (listed.userId == answer.userId)
                return;
        }
    }
    m_listAnswers.append(answer);
}

void AnswerRound::closeOptionWidget()
{
    discard(m_pOptionWidget);
}

// The layer is a child of the board and the pop-up a child of the layer, but both take their size
// from the page shown, which is the web view and not the board while courseware is up.
AnswerHintPage *AnswerRound::openAnswerResult(bool bRight, const QString &rightAnswer, const QString &data)
{
    QWidget *page = m_board->shownPage();
    BoardView *board = m_board->currentBoard();
    if (!page || !board)
        return nullptr;
    closeAnswerResult();
    auto *mask = new QWidget(board);
    mask->setStyleSheet(QStringLiteral("QWidget{background:rgba(0,0,0,50%);}"));
    mask->setGeometry(0, 0, page->width(), page->height());
    mask->show();
    auto *hint = new AnswerHintPage(mask);
    hint->setFixedSize(page->size());
    hint->showResult(bRight, rightAnswer, data);
    hint->show();
    m_pAnswerMask = mask;
    m_pAnswerHintPage = hint;
    return hint;
}

void AnswerRound::closeAnswerResult()
{
    // Stopped first, so that a pop-up on its way out does not time out and close the question
    // after all.
    if (m_pAnswerHintPage)
        m_pAnswerHintPage->stopCloseTimer();
    discard(m_pAnswerHintPage);
    discard(m_pAnswerMask);
}

// Emptying the two members lets close_option_widget open a new pop-up while this one runs on. The
// close timer is not stopped, because the pop-up's sigClose still has to close the question.
void AnswerRound::forgetAnswerResult()
{
    QPointer<AnswerHintPage> hint = m_pAnswerHintPage;
    QPointer<QWidget> mask = m_pAnswerMask;
    m_pAnswerHintPage = nullptr;
    m_pAnswerMask = nullptr;
    if (!hint) {
        discard(mask);
        return;
    }
    hint->close();
    if (mask)
        mask->close();
    m_forgottenResults.append({hint, mask});
    // Its close, connected at its opening, closes the question first; then it goes with its layer.
    AnswerHintPage *page = hint;
    // The captured pointer is only compared with the list's entries, not followed.
    connect(page, &AnswerHintPage::sigClose, this, [this, page] { dropForgottenResults(page); });
}

// With a page given, only its entry goes; an entry whose pop-up is already gone matches no page
// and stays until a call with null clears the whole list.
void AnswerRound::dropForgottenResults(AnswerHintPage *page)
{
    for (auto it = m_forgottenResults.begin(); it != m_forgottenResults.end();) {
        if (page && it->page != page) {
            ++it;
            continue;
        }
        if (it->page) {
            it->page->stopCloseTimer();
            // Cuts the link to close_answer_sheet too, so a late sigClose neither lists an answer
            // nor opens the statistics.
            disconnect(it->page, nullptr, this, nullptr);
        }
        discard(it->page);
        discard(it->mask);
        it = m_forgottenResults.erase(it);
    }
}

void AnswerRound::feedAnswerPage()
{
    m_pages->feedAnswers(resultsForUpdate());
}

QJsonObject AnswerRound::resultsForLoadedPage() const
{
    return AnswerRecord::resultsForLoadedPage(m_listAnswers, m_strRightAnswer);
}

QJsonObject AnswerRound::resultsForUpdate() const
{
    return AnswerRecord::resultsForUpdate(m_listAnswers, m_strRightAnswer,
                                          HttpInterFace::instance()->user_id);
}

// Unlike leaveQuestion this also clears the right answer. The rules and hooks stay, so the room
// need not set them again for the next class.
void AnswerRound::reset()
{
    if (m_pOptionWidget)
        m_pOptionWidget->stopCountDown();
    discard(m_pOptionWidget);
    if (m_pAnswerHintPage)
        m_pAnswerHintPage->stopCloseTimer();
    discard(m_pAnswerHintPage);
    discard(m_pAnswerMask);
    dropForgottenResults();
    m_strRightAnswer.clear();
    m_listAnswers.clear();
    m_bAnswerSheetClosed = false;
}
