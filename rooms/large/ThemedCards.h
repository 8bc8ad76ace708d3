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
        // A new question is asked ("answersequence" one more).
        std::function<void()> nextQuestion;
        // A right answer's points and a star won.
        std::function<void()> addOwnScore;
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
    // The themed card reported the student's answer: its result page over the card's place.
    void close_option_widget_large(bool bRight, QString strRightAnswer, QString strData);
    // The themed result page closed: the star (and a star more in teacher mode 0) or the boom.
    void close_answer_sheet_large(QString strData);

private:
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
    // The themed card goes without a result.
    void takeThemedCard();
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
    // The domain of the question asked now ("orb", "yoka", "i-clicker"), empty before the first.
    QString m_questionDomain;
    QPointer<OptionWidgetBigClass> m_pThemedCard;
    QPointer<AnswerHintPageBigClass> m_pThemedResult;
    // Result pages forgotten at their question's end whose time still runs; the class's end takes
    // them without their result.
    QList<QPointer<AnswerHintPageBigClass>> m_forgottenResults;
};
