#pragma once

#include <QObject>
#include <QString>
#include <QTemporaryDir>

class WebViewWidget;

// The web application's own pages that the classroom windows show: the courseware player, the
// game box and the lottery page with its answer statistics. Each keeps the client's calls in
// window.__calls and talks back only through "bridge", with the texts the rooms read.
class TestStubPages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void callsArriveIntact_data();
    void callsArriveIntact();
    void playerReportsLoadedAndJumps();
    void gameBoxSendsOnlyAskedResults_data();
    void gameBoxSendsOnlyAskedResults();
    void gameShowsAsAStudentReadsIt_data();
    void gameShowsAsAStudentReadsIt();
    void answerStatisticsClose_data();
    void answerStatisticsClose();
    void lotteryShowsTheDraws_data();
    void lotteryShowsTheDraws();
    void seniorLotteryReportsThePrize();
    void textsShowAsText();

private:
    // Loads the page (a path of the web application with its fragment) and waits until the page's
    // channel is up.
    bool load(WebViewWidget &view, const QString &page);
    bool loadUrl(WebViewWidget &view, const QString &url);

    QTemporaryDir m_dir;
};
