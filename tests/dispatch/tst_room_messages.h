#pragma once

#include <QObject>
#include <QTemporaryDir>

// The room message readers of the classroom windows: parsing, content keys, the checked values of
// particular domains; the answers and page texts built from them; the courseware folder rule.
class TestRoomMessages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void parse_data();
    void parse();
    void readers_data();
    void readers();
    void openFlag();
    void boardPoint_data();
    void boardPoint();
    void boundedKinds_data();
    void boundedKinds();
    void drawRemovePoint_data();
    void drawRemovePoint();
    void pkShares_data();
    void pkShares();
    void lotteryDraw_data();
    void lotteryDraw();

    void ownAnswer_data();
    void ownAnswer();
    void answerResults();

    void gameResult_data();
    void gameResult();
    void pageReports_data();
    void pageReports();
    void lotteryInfo();
    void pageUrls_data();
    void pageUrls();

    void coursewareFolder_data();
    void coursewareFolder();

private:
    QTemporaryDir m_dir;
};
