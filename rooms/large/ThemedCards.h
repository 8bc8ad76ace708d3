#pragma once

#include "activities/AnswerHintPageBigClass.h"
#include "activities/OptionWidgetBigClass.h"
#include "rooms/RoomDispatch.h"
#include "rooms/large/ScreenLayout.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>

#include <functional>

class AnswerRound;
class BoardTools;
class QLabel;
class QMediaPlayer;
class RoomPages;

// The large class's answer cards: the smash-egg ("yoka") and dig-treasure ("orb") cards and, in
// teacher mode 0, the themed plain card of "i-clicker", with their result pages and statistics
// pages where the room lays its pop-ups; in teacher mode 1 "i-clicker" is the seat rooms' answer
// round. The class's answers and the right answer are the answer round's.
class ThemedCards : public QObject
{
    Q_OBJECT

public:
    struct Host
    {
        QWidget *window = nullptr;
        // The seat area, where the plain card of the board layout lies.
        QLabel *seatArea = nullptr;
        QMediaPlayer *awardSound = nullptr;
        std::function<const ScreenLayout::State &()> screen;
        std::function<QSize()> popupSize;
        std::function<void(QWidget *)> placePopup;
        // The own head-picture number, shown on the cards.
        std::function<int()> ownIcon;
        // A new question is asked ("answersequence" one more), and the number of the question now
        // asked.
        std::function<void()> nextQuestion;
        std::function<int()> question;
        // A right answer's points (of the question it answers) and a star won.
        std::function<void(int question)> addOwnScore;
        std::function<void(int stars)> addOwnStars;
        std::function<void(int kind, int burstStyle)> playOwnAward;
    };
    ThemedCards(Host host, BoardTools *board, AnswerRound *answers, RoomPages *pages);

    // "orb" (kind 1, the right answer forgotten at the close) and "yoka" (kind 0).
    RoomDispatch::Domain themedRow(const QString &domain, int kind, bool forgetRightAnswer);
    // "i-clicker": the plain card of the teacher mode.
    RoomDispatch::Domain clickerRow();
    // The plain card's statistics page: on the board shown, at its corner, with the board's size.
    void showAnswerStatistics();
    // The cards and result pages of this class closed without a result.
    void reset();

    QPointer<OptionWidgetBigClass> &card() { return m_pThemedCard; }
    QPointer<AnswerHintPageBigClass> &result() { return m_pThemedResult; }

public slots:
    // The current themed card reported the student's answer: its result page over the card's place.
    void close_option_widget_large(bool bRight, QString strRightAnswer, QString strData);
    // The themed result page closed: the star (and a star more in teacher mode 0) or the boom.
    void close_answer_sheet_large(QString strData);

private:
    // The room's current themed card, or a card whose question the room has left while the card
    // played its answer: it reports the answer still.
    struct CardOf
    {
        QPointer<OptionWidgetBigClass> card;
        // 0 smash-egg ("yoka"), 1 dig-treasure ("orb"), 2 plain ("i-clicker").
        int kind = 0;
        // Its question's number ("answersequence"), and the count of questions asked in this room
        // when it opened.
        int question = 0;
        int round = 0;
    };

    // A result page closed by itself (its time was up, or its close button): it goes, and the
    // answer it showed plays its star (adding one in teacher mode 0) or its boom.
    void resultClosed(AnswerHintPageBigClass *page, bool right);
    // The question is left ("end" and the next start hide the result page, "close" closes it): the
    // room forgets the page, but its time runs on, so that the student still gets the answer's
    // star when it is up.
    void forgetResult(bool close);
    // Another student's answer: listed when it is of the kind of the question asked now (any
    // kind while no question has been asked in this class).
    void onSubmit(const QString &domain, const RoomMessage &message);
    // The room leaves the current themed card (the question's end or close, the next question). A
    // card whose answer has gone and plays its frames is forgotten with its report still coming
    // (hidden unless keepShown); a card not answered goes at once, and nothing of it comes.
    void leaveThemedCard(bool keepShown);
    // A card reported the student's answer: its points, its listing when its question is still the
    // one asked, its own card closed (never a card opened since) and its result page.
    void cardReported(const CardOf &card, bool bRight, const QString &strRightAnswer, const QString &strData);
    // The card goes with its signals to the room cut.
    void dropCard(QPointer<OptionWidgetBigClass> &card);
    void onThemedStart(int kind, const RoomMessage &message);
    void onThemedEnd();
    void onThemedClose(bool forgetRightAnswer);
    void onClicker(const RoomMessage &message);
    // The statistics page of the current answer kind.
    void openAnswerStatistics();

    Host m_host;
    BoardTools *m_board;
    AnswerRound *m_answers;
    RoomPages *m_pages;
    bool m_bLastAnswerRight = false;
    // The kind of the current themed card: 0 smash-egg ("yoka"), 1 dig-treasure ("orb"), 2 plain.
    int m_iAnswerKind = 0;
    // Questions asked in this room, of every kind: a card's answer is listed only in its own.
    int m_iRound = 0;
    // The current card's kind, question and round, and the cards left with their answer playing.
    CardOf m_current;
    QList<CardOf> m_leftCards;
    // The domain of the question asked now ("orb", "yoka", "i-clicker"), empty before the first.
    QString m_questionDomain;
    QPointer<OptionWidgetBigClass> m_pThemedCard;
    QPointer<AnswerHintPageBigClass> m_pThemedResult;
    // Result pages forgotten at their question's end whose time still runs; the class's end takes
    // them without their result.
    QList<QPointer<AnswerHintPageBigClass>> m_forgottenResults;
};
