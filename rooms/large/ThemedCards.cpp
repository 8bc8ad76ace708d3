#include "rooms/large/ThemedCards.h"

#include "app/HttpInterFace.h"
#include "board/BoardView.h"
#include "lobby/pages/WebViewWidget.h"
#include "platform/system/LogText.h"
#include "rooms/AnswerRound.h"
#include "rooms/BoardTools.h"
#include "rooms/RoomMessage.h"
#include "rooms/RoomPageData.h"
#include "rooms/RoomPages.h"
#include "rooms/large/LargeActivities.h"
#include "rooms/large/LargePopup.h"

#include <QLabel>
#include <QMediaPlayer>
#include <QtDebug>

ThemedCards::ThemedCards(Host host, BoardTools *board, AnswerRound *answers, RoomPages *pages)
    : m_host(std::move(host)), m_board(board), m_answers(answers), m_pages(pages)
{
}

RoomDispatch::Domain ThemedCards::themedRow(const QString &domain, int kind, bool forgetRightAnswer)
{
    return RoomDispatch::commands(
        domain, {{QStringLiteral("start"), [this, kind](const RoomMessage &m) { onThemedStart(kind, m); }},
                 {QStringLiteral("end"), [this](const RoomMessage &) { onThemedEnd(); }},
                 {QStringLiteral("submit"), [this, domain](const RoomMessage &m) { onSubmit(domain, m); },
                  RoomDispatch::NeedsContent},
                 {QStringLiteral("close"),
                  [this, forgetRightAnswer](const RoomMessage &) { onThemedClose(forgetRightAnswer); }}});
}

RoomDispatch::Domain ThemedCards::clickerRow()
{
    return RoomDispatch::domain(QStringLiteral("i-clicker"), [this](const RoomMessage &m) { onClicker(m); });
}

void ThemedCards::reset()
{
    m_bLastAnswerRight = false;
    dropCard(m_pThemedCard);
    for (CardOf &left : m_leftCards)
        dropCard(left.card);
    m_leftCards.clear();
    LargePopup::replace(m_pThemedResult, this);
    for (QPointer<AnswerHintPageBigClass> &page : m_forgottenResults)
        LargePopup::replace(page, this);
    m_forgottenResults.clear();
    m_iAnswerKind = 0;
    m_questionDomain.clear();
}

void ThemedCards::onSubmit(const QString &domain, const RoomMessage &message)
{
    if (!m_questionDomain.isEmpty() && domain != m_questionDomain) {
        qDebug().noquote() << "answer of a question left not listed:" << LogText::of(domain);
        return;
    }
    m_answers->clickerSubmit(message);
}

void ThemedCards::onThemedStart(int kind, const RoomMessage &message)
{
    m_host.nextQuestion();
    m_iAnswerKind = kind;
    m_questionDomain = kind == 1   ? QStringLiteral("orb")
                       : kind == 0 ? QStringLiteral("yoka")
                                   : QStringLiteral("i-clicker");
    // The plain card's result still showing or running goes without closing anything.
    m_answers->nextQuestion();
    m_answers->rightAnswer() = message.textValue(QStringLiteral("rightanswer"));
    // A result page of the question left has been earned: it keeps its time and gives its result
    // once. A card left unanswered goes without a result.
    forgetResult(false);
    // A card of the question left that plays its answer still gives its result.
    leaveThemedCard(true);
    ++m_iRound;
    OptionWidgetBigClass *card = nullptr;
    if (kind == 2 && m_host.screen().screenMode == 1) {
        QLabel *panel = m_host.seatArea;
        card = new OptionWidgetBigClass(panel->width(), panel->height(), panel);
        card->setAnswerMode(2, false);
    } else {
        const QSize size = m_host.popupSize();
        card = new OptionWidgetBigClass(size.width(), size.height(), kind == 0 ? m_host.window : nullptr);
        m_host.placePopup(card);
        card->setAnswerMode(kind, true);
    }
    card->setOptions(message.intValue(QStringLiteral("optioncount")), m_answers->rightAnswer());
    card->setIcon(m_host.ownIcon());
    card->show();
    if (kind != 0)
        card->raise();
    // Each card reports as itself: the room may have left its question while it played its answer.
    connect(card, &OptionWidgetBigClass::sigOwerAnswer, this,
            [this, card](bool bRight, QString strRightAnswer, QString strData) {
                if (card == m_pThemedCard) {
                    close_option_widget_large(bRight, strRightAnswer, strData);
                    return;
                }
                for (const CardOf &left : qAsConst(m_leftCards)) {
                    if (left.card == card) {
                        const CardOf reporting = left;
                        cardReported(reporting, bRight, strRightAnswer, strData);
                        return;
                    }
                }
            });
    m_pThemedCard = card;
    m_current = CardOf{card, kind, m_host.question(), m_iRound};
}

void ThemedCards::leaveThemedCard(bool keepShown)
{
    if (!m_pThemedCard)
        return;
    m_pThemedCard->stopCountDown();
    // The click has sent the answer and its frames play: the card reports it when they are over.
    if (m_pThemedCard->isFrameTimerActive()) {
        if (!keepShown)
            m_pThemedCard->hide();
        CardOf left = m_current;
        left.card = m_pThemedCard;
        for (auto it = m_leftCards.begin(); it != m_leftCards.end();)
            it = it->card ? it + 1 : m_leftCards.erase(it);
        m_leftCards.append(left);
        m_pThemedCard = nullptr;
        return;
    }
    dropCard(m_pThemedCard);
}

void ThemedCards::dropCard(QPointer<OptionWidgetBigClass> &card)
{
    if (card)
        card->stopCountDown();
    LargePopup::replace(card, this);
}

void ThemedCards::onThemedEnd()
{
    leaveThemedCard(false);
    forgetResult(false);
    openAnswerStatistics();
}

void ThemedCards::onThemedClose(bool forgetRightAnswer)
{
    m_answers->answers().clear();
    forgetResult(true);
    leaveThemedCard(false);
    RoomPages::emptyPage(m_pages->answerPage());
    if (forgetRightAnswer)
        m_answers->rightAnswer().clear();
}

void ThemedCards::close_option_widget_large(bool bRight, QString strRightAnswer, QString strData)
{
    CardOf current = m_current;
    current.card = m_pThemedCard;
    cardReported(current, bRight, strRightAnswer, strData);
}

void ThemedCards::cardReported(const CardOf &card, bool bRight, const QString &strRightAnswer,
                               const QString &strData)
{
    if (bRight)
        m_host.addOwnScore(card.question);
    m_bLastAnswerRight = bRight;
    // The own answer, when it is the submit of this kind of card and its question is still the one
    // asked: after the next question it belongs to no list the class sees.
    const QString domain = card.kind == 1   ? QStringLiteral("orb")
                           : card.kind == 0 ? QStringLiteral("yoka")
                                            : QStringLiteral("i-clicker");
    if (card.round != m_iRound) {
        qDebug().noquote() << "own answer of a question left, not listed:" << domain;
    } else if (const std::optional<AnswerRecord> own = AnswerRecord::fromSubmitMessage(strData, domain)) {
        if (own->userAnswer == m_answers->rightAnswer()) {
            AnswerRecord record = *own;
            record.userId = HttpInterFace::instance()->user_id;
            m_answers->listAnswer(record);
        }
    }
    m_answers->feedAnswerPage();
    // Its own card goes, never one of a question asked since.
    if (card.card && card.card == m_pThemedCard) {
        dropCard(m_pThemedCard);
    } else {
        for (auto it = m_leftCards.begin(); it != m_leftCards.end(); ++it) {
            if (it->card == card.card) {
                dropCard(it->card);
                m_leftCards.erase(it);
                break;
            }
        }
    }
    // A result page still running keeps its time and gives its own result.
    forgetResult(false);
    const QSize size = m_host.popupSize();
    auto *result = new AnswerHintPageBigClass(size.width(), size.height());
    m_host.placePopup(result);
    result->setAnswerMode(card.kind);
    result->showResult(bRight, strRightAnswer, strData);
    result->show();
    // The page gives its own answer's result, also once the room has forgotten it.
    connect(result, &AnswerHintPageBigClass::sigClose, this,
            [this, result, bRight] { resultClosed(result, bRight); });
    m_pThemedResult = result;
}

void ThemedCards::close_answer_sheet_large(QString)
{
    resultClosed(m_pThemedResult, m_bLastAnswerRight);
}

void ThemedCards::forgetResult(bool close)
{
    AnswerHintPageBigClass *page = m_pThemedResult;
    m_pThemedResult = nullptr;
    if (!page)
        return;
    if (close)
        page->close();
    else
        page->hide();
    m_forgottenResults.removeAll(nullptr);
    m_forgottenResults.append(page);
}

void ThemedCards::resultClosed(AnswerHintPageBigClass *page, bool right)
{
    QPointer<AnswerHintPageBigClass> closed(page);
    if (closed == m_pThemedResult)
        m_pThemedResult = nullptr;
    m_forgottenResults.removeAll(closed);
    // It has given its result: a later signal of it gives none.
    LargePopup::replace(closed, this);
    if (right) {
        m_host.playOwnAward(LargeActivities::StarAward, 0);
        m_host.awardSound->play();
        if (m_host.screen().teacherMode == 0)
            m_host.addOwnStars(1);
    } else if (m_host.screen().screenMode == 1) {
        m_host.playOwnAward(LargeActivities::BoomAward, 0);
    } else {
        // The boom pictures over the teacher's video.
        m_host.playOwnAward(LargeActivities::StarAward, 1);
    }
}

void ThemedCards::openAnswerStatistics()
{
    WebViewWidget *page = m_pages->answerPage();
    if (!page)
        return;
    QString address = RoomPageData::AnswerStatisticsPage;
    if (m_iAnswerKind == 1)
        address += QStringLiteral("?type=wbdr");
    else if (m_iAnswerKind == 0)
        address += QStringLiteral("?type=xyzd");
    m_host.placePopup(page);
    page->setFixedSize(m_host.popupSize());
    if (m_host.screen().screenMode == 1)
        page->move(0, 0);
    page->loadUrl(RoomPageData::pageUrl(address));
    page->show();
    page->raise();
}

void ThemedCards::showAnswerStatistics()
{
    // A question of the video layout left it over the teacher's video with the window's size.
    WebViewWidget *page = m_pages->answerPage();
    if (page && m_board->currentBoard()) {
        page->setFixedSize(m_board->areaSize());
        page->move(0, 0);
    }
    m_pages->showAnswerStatistics();
}

void ThemedCards::onClicker(const RoomMessage &message)
{
    if (m_host.screen().teacherMode == 1) {
        // The plain card over the seat area, as the seat rooms have it.
        if (!message.hasCommand)
            return;
        if (message.command == QLatin1String("open")) {
            m_host.nextQuestion();
            // A themed card of the last question still open goes unanswered, or, playing the
            // answer it sent, gives its result still; a result page it already gave keeps its time.
            leaveThemedCard(true);
            ++m_iRound;
            m_questionDomain = QStringLiteral("i-clicker");
            m_answers->clickerOpen(message);
        } else if (message.command == QLatin1String("end")) {
            m_answers->clickerEnd();
        } else if (message.command == QLatin1String("close")) {
            m_answers->clickerClose();
        } else if (message.command == QLatin1String("submit") && message.hasContent) {
            onSubmit(QStringLiteral("i-clicker"), message);
        }
        return;
    }
    if (message.command == QLatin1String("open"))
        onThemedStart(2, message);
    else if (message.command == QLatin1String("end"))
        onThemedEnd();
    else if (message.command == QLatin1String("close"))
        onThemedClose(true);
    else if (message.command == QLatin1String("submit") && message.hasContent)
        onSubmit(QStringLiteral("i-clicker"), message);
}
