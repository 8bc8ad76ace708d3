#pragma once

#include "../rooms/ApiRecorder.h"
#include "tools/localservice/MessageServer.h"

#include <QObject>
#include <QStringList>
#include <QTemporaryDir>

class ProbeLarge;

// The large-class window driven by the teacher's room messages: the order of its domains, where
// its pop-ups go in each layout, the results, stars and bytes of its activities, and what a
// second start, a red packet of nothing or an unknown award do.
class TestLargeDispatch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void domainsInOrder();
    void placement_data();
    void placement();
    void redPacketStars_data();
    void redPacketStars();
    void awards_data();
    void awards();
    void secondStartClosesTheFirst_data();
    void secondStartClosesTheFirst();
    void knockStarResult();
    void classEndTakesTheKnockStarGame_data();
    void classEndTakesTheKnockStarGame();
    void likeTotal();
    void themedAnswers_data();
    void themedAnswers();
    void plainCardInTeacherModeOne();
    void resultsByLayout_data();
    void resultsByLayout();
    void rankingWhereThePopUpsGo();
    void countdownOnTheClassroomPage();

private:
    ProbeLarge *enterRoom(int screenMode, int teacherMode);
    void send(const QString &text);
    QStringList sentMessages(int count);
    // The indexed count-list updates sent so far ("<key> <index> <value>"), once count are there.
    QStringList sentUpdates(int count);

    ApiRecorder m_api;
    MessageServer m_server;
    ProbeLarge *m_room = nullptr;
    QTemporaryDir m_dir;
};
