#pragma once

#include "../rooms/ApiRecorder.h"
#include "tools/localservice/MessageServer.h"

#include <QObject>
#include <QStringList>

class ProbeSixteen;

// The sixteen-seat window driven by the teacher's room messages as the message server delivers
// them: what each domain and command does to the seats, the own and stage tiles, the rights, the
// pop-ups and the engine; hostile texts; the activities' orders; and the bytes the student's own
// actions send back.
class TestSixteenDispatch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void domains_data();
    void domains();
    void hostile_data();
    void hostile();

    void ownTileLeavesTheButtonsFree_data();
    void ownTileLeavesTheButtonsFree();
    void memberListAgainKeepsTheBoard();

    void responderOrders_data();
    void responderOrders();
    void closedCountdownNeverFinishes();
    void countdownCardStaysAtZero();
    void leaveQuestionStaysOnTop_data();
    void leaveQuestionStaysOnTop();
    void lottery_data();
    void lottery();
    void answerRound_data();
    void answerRound();
    void classEndTakesTheCard_data();
    void classEndTakesTheCard();
    void outTestOpensOneWindow();
    void outTestHandIn_data();
    void outTestHandIn();
    void outTestWindowLeftByTheStudent();
    void outTestOfTheNextClass();
    void outTestHandedInOnce();
    void testStatisticRows_data();
    void testStatisticRows();
    void testStatisticPanel();
    void rankingAndTestStatisticApart();
    void testStatisticAfterTheClassEnded_data();
    void testStatisticAfterTheClassEnded();

    void sentBytes_data();
    void sentBytes();
    void handUpCountsDown();
    void penKeepsItsIconAndTitleButtons();

private:
    // A fresh window in a class: classmates 101 and 102 seated and present, 103 seated and gone.
    ProbeSixteen *enterRoom();
    void send(const QString &text);
    // The room messages the client sent since the last look, waiting a moment for `count`.
    QStringList sentMessages(int count);
    void reconnect();

    ApiRecorder m_api;
    MessageServer m_server;
    ProbeSixteen *m_room = nullptr;
    bool m_bReconnect = false;
};
