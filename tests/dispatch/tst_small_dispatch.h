#pragma once

#include "../rooms/ApiRecorder.h"
#include "tools/localservice/MessageServer.h"

#include <QObject>
#include <QStringList>
#include <QTemporaryDir>

class ProbeRoom;

// The small-class window driven by the teacher's room messages, as the message server delivers
// them: what each domain and command does to the tiles, rights, boards, overlays and pages, what
// goes to the engine and to the room, and what hostile texts do (nothing but a log line). The pages
// are the web application's own, which record every call they receive.
class TestSmallDispatch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void domains_data();
    void domains();
    void drawReachesOnlyTheShownBoard_data();
    void drawReachesOnlyTheShownBoard();
    void eraserTakesTheItemUnderThePoint_data();
    void eraserTakesTheItemUnderThePoint();
    void teacherEndStopsTheMessages();
    void classEndTakesTheCard_data();
    void classEndTakesTheCard();
    void hostile_data();
    void hostile();
    void rankingLines();
    void buzzer();

    void pages_data();
    void pages();
    void lotteryOpenedAgainAtOnce_data();
    void lotteryOpenedAgainAtOnce();
    void drawBeforeTheFirstOpen_data();
    void drawBeforeTheFirstOpen();
    void lotteryWithAPictureThatNeverComes();
    void whiteboardShowsItsStoredStrokes();
    void documentIds_data();
    void documentIds();
    void coursewareLoadsOnceAndFollows();
    void coursewareCallsWithoutPlayerAreLostSilently();
    void gameResultGoesToTheRoom_data();
    void gameResultGoesToTheRoom();

    void answerResult_data();
    void answerResult();
    void ownAnswerListedOnce_data();
    void ownAnswerListedOnce();
    void statisticsAskedAgainWhileShown();

    void responderOrders_data();
    void responderOrders();
    void diceOrders_data();
    void diceOrders();

private:
    // A fresh window in a class (or the window of the class before, when there was one and
    // sameWindow is set): three classmates seated, the student's own tile and video on.
    ProbeRoom *enterRoom(bool courseware = false, bool sameWindow = false);
    void send(const QString &text);
    void sendAll(const QStringList &texts);
    // The room messages the client sent since the last look, waiting up to a moment for `count`.
    QStringList sentMessages(int count);
    // Reconnects the message server link (the teacher's class end closes it).
    void reconnect();

    ApiRecorder m_api;
    MessageServer m_server;
    QTemporaryDir m_dir;
    ProbeRoom *m_room = nullptr;
};
