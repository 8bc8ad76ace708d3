/*
 * Puts a room class behind a subclass that adds no behaviour: constructors are inherited, and the
 * methods pass calls on to the part of the room that does the work. Methods ask the room for that
 * part on each call, while the reference members are bound once, right after the room's own
 * constructor has run. The objects they refer to must therefore exist by then and stay in place
 * for as long as the probe is used.
 */
#pragma once

#include "rooms/ClassRoomBase.h"

// A classroom window with the parts of its features that the room tests look into, by the names
// the windows held them under before the features had their own classes.
template <typename Room> class RoomProbe : public Room
{
public:
    using Room::Room;

    // The window's chrome.
    QLabel *hintLabel() const { return this->chrome()->hintLabel(); }
    // The "this->" is required here and below: Room is a template parameter, so its members are
    // found only through an expression that depends on it.
    QHBoxLayout *noticeLayout() const { return this->chrome()->noticeLayout(); }
    int rewardStripSize() const { return this->chrome()->rewardStripSize(); }
    void showHint(const QString &text) { this->chrome()->showHint(text); }

    // The board and the pen.
    QPushButton *penButton() const { return this->boardTools()->penButton(); }
    QPushButton *undoButton() const { return this->boardTools()->undoButton(); }
    QString penColor() const { return this->boardTools()->penColor(); }
    void setPenEnabled(bool enabled) { this->boardTools()->setPenEnabled(enabled); }
    void switchBoardPage(bool courseware) { this->boardTools()->switchBoardPage(courseware); }
    void undo_line() { this->boardTools()->undo_line(); }
    void selected_pen(bool clicked) { this->boardTools()->selected_pen(clicked); }
    void select_pen_color(int index) { this->boardTools()->select_pen_color(index); }
    void pen_pressed() { this->boardTools()->pen_pressed(); }
    void createPenTools(QWidget *panel, const QRect &pen, const QRect &undo, int iconSide, int popupDx)
    {
        this->boardTools()->createPenTools(panel, pen, undo, iconSide, popupDx);
    }

    // The pages and the courseware.
    WebViewWidget *gamePage() const { return this->roomPages()->gamePage(); }
    WebViewWidget *lotteryPage() const { return this->roomPages()->lotteryPage(); }
    WebViewWidget *answerPage() const { return this->roomPages()->answerPage(); }
    void game_data_info(const QString &data) { this->roomPages()->game_data_info(data); }
    void ppt_data_info(const QString &data) { this->roomPages()->ppt_data_info(data); }
    // The hook gets the lottery type the pages hold at the moment of the call, so the result
    // follows a type changed since the last call.
    QJsonObject lotteryInfo() const
    {
        return this->roomPages()->hooks().lotteryInfo(this->roomPages()->lotteryType());
    }
    QJsonObject answerResultsForLoadedPage() const { return this->roomPages()->hooks().loadedAnswers(); }
    // A reference into the room's own courseware state: a test that assigns to it changes what the
    // room itself reads, without running any method of the pages.
    QString &m_strDocId = this->roomPages()->courseware().docId;
    int &m_iPageNum = this->roomPages()->courseware().pageNum;
    int &m_iPageCount = this->roomPages()->courseware().pageCount;
    int &m_iStepNum = this->roomPages()->courseware().stepNum;
    int &m_iStepCount = this->roomPages()->courseware().stepCount;
    int &m_iLotteryType = this->roomPages()->lotteryTypeRef();

    // The overlays.
    ResponderWidget *responder() const { return this->overlays()->responder(); }
    int responderTimerId() const { return this->overlays()->responderTimerId(); }
    void startResponderTimer(int msec) { this->overlays()->startResponderTimer(msec); }
    void tiny_timer_out() { this->overlays()->tiny_timer_out(); }
    // The defaults here decide what calls through the probe pass on: applyRest(true) forwards
    // true, true, a null host and an empty rectangle.
    void applyRest(bool rest, bool teacherVideoBack = true, QWidget *host = nullptr,
                   const QRect &place = QRect())
    {
        this->overlays()->applyRest(rest, teacherVideoBack, host, place);
    }
    // The reference is to the QPointer, not to the widget: it reads null once the widget is
    // deleted, and gives the new one when another is put in its place.
    QPointer<TinyTimerWidget> &m_pTinyTimerWidget = this->overlays()->countdownCard();
    QPointer<GeneralListWidget> &m_pRankingList = this->overlays()->rankingList();
    QPointer<QWidget> &m_pRankingMask = this->overlays()->rankingMask();
    QPointer<RestWgt> &m_pRestWgt = this->overlays()->restPopup();
    int &m_iRankingTheme = this->overlays()->rankingTheme();

    // The answer round.
    void close_answer_sheet(QString data) { this->answerRound()->close_answer_sheet(data); }
    QPointer<OptionWidget> &m_pOptionWidget = this->answerRound()->card();
    QPointer<AnswerHintPage> &m_pAnswerHintPage = this->answerRound()->resultPage();
    QPointer<QWidget> &m_pAnswerMask = this->answerRound()->resultMask();
    // This is the live list, so a test that compares before and after a step has to copy it first.
    QList<AnswerRecord> &m_listAnswers = this->answerRound()->answers();
    QString &m_strRightAnswer = this->answerRound()->rightAnswer();

    // The members and the help panel.
    SeatBook &seatBook() { return this->roomMembers()->seatBook(); }
    void room_member(const QString &members) { this->roomMembers()->room_member(members); }
    void member_join(const QString &uid, const QString &name, const QString &agoraId, const QString &role)
    {
        this->roomMembers()->member_join(uid, name, agoraId, role);
    }
    void member_offline(const QString &message) { this->roomMembers()->member_offline(message); }
    QPushButton *helpButton() const { return this->helpPanel()->helpButton(); }
    void close_help_widget(int control) { this->helpPanel()->close_help_widget(control); }
    QPointer<HelpWidget> &m_pHelpWidget = this->helpPanel()->helpPicture();
    QPointer<QuestionHelpWidget> &m_pQuestionHelpWidget = this->helpPanel()->questionPanel();
    // Assigning to this sets the flag alone; no video is switched by it.
    bool &m_bOthersVideoClosed = this->helpPanel()->othersOffRef();
};
