#pragma once

#include "rooms/RoomDispatch.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>

#include <functional>

class BoardTools;
class QWebEngineView;
class QWidget;
#include "lobby/pages/WebViewWidget.h"

// The pages of a classroom window: the courseware player on the board area (which document,
// page and step the teacher shows), and the game, lottery and answer-statistics pages that the
// teacher's messages lay over the board shown.
class RoomPages : public QObject
{
    Q_OBJECT

public:
    explicit RoomPages(BoardTools *board);
    ~RoomPages() override;

    // What the room gives the pages.
    struct Hooks
    {
        // What the lottery page gets once loaded (lotteryType: the kind the teacher opened).
        std::function<QJsonObject(int lotteryType)> lotteryInfo;
        // What the answer statistics page gets once loaded.
        std::function<QJsonObject()> loadedAnswers;
        // The game box's size over the board (the board's own when empty).
        std::function<QSize()> gamePageSize;
        // The courseware player reported itself loaded and turned to the slide.
        std::function<void()> coursewareLoaded;
        // The pages were put aside for the courseware.
        std::function<void()> putAside;
    };
    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }
    const Hooks &hooks() const { return m_hooks; }
    // Whether a game result that is no JSON object still goes to the room, as an empty object.
    void setSendsUnreadableGameResult(bool sends) { m_bSendsUnreadableGameResult = sends; }

    // Where the pages rest while no board holds them: nowhere (built without parent) unless the
    // room names a home, before building them. A home keeps them hidden children of the window.
    void setHome(QWidget *home) { m_pHome = home; }
    QWidget *home() const { return m_pHome; }
    // The game, lottery and answer-statistics pages, built once at the home, hidden.
    void createPages(const QSize &size);
    WebViewWidget *gamePage() const { return m_pGamePage; }
    WebViewWidget *lotteryPage() const { return m_pLotteryPage; }
    WebViewWidget *answerPage() const { return m_pAnswerPage; }
    // Every page view of the window: its own, the game, lottery and answer pages wherever they
    // lie, and the courseware page.
    QList<QWebEngineView *> pageViews(QWidget *window) const;
    int lotteryType() const { return m_iLotteryType; }
    int &lotteryTypeRef() { return m_iLotteryType; }

    // "lottery": the lottery page ("open", "start", "close").
    RoomDispatch::Domain lotteryRow();
    // "game": the game box ("open" feeds it, "start", "close"; "submit" is the students' own).
    RoomDispatch::Domain gameRow();

    // --- The courseware -------------------------------------------------------------------------
    // The document, page and step shown.
    struct Position
    {
        QString docId;
        int pageNum = 1;
        int pageCount = 0;
        int stepNum = 0;
        int stepCount = 0;
    };
    Position &courseware() { return m_position; }
    const Position &courseware() const { return m_position; }
    // The player of that document, when its id is one plain folder name (else logged and nothing
    // loaded). Returns whether it loads.
    bool loadCourseware(const QString &docId);
    // Brings the player to the page and step of the position.
    void jumpCoursewareSlide();
    // The teacher turns to the courseware: the game, lottery and answer pages are put aside.
    void hidePagesForCourseware();

    // The answer statistics page over the page shown, loaded anew and shown.
    void showAnswerStatistics();
    // The statistics page, when it shows, gets the whole list.
    void feedAnswers(const QJsonObject &results);

    // Hides a page and empties it, when it holds one.
    static void emptyPage(WebViewWidget *page);
    // Everything of a class gone: the pages at their home, emptied; the courseware forgotten.
    void reset();

public slots:
    // The courseware player asks for the teacher's slide once loaded.
    void ppt_data_info(const QString &data);
    // The game box's result goes to the room as the student's.
    void game_data_info(const QString &strData);
    void game_load_finished(bool bFinish);
    // The lottery page is ready: it gets the class's members and shows (not after a close).
    void lottery_url_load_finish(bool bFinish);
    void lottery_data_info(const QString &strData);
    // The answer statistics page is ready: it gets the answers known so far.
    void answer_url_load_finish(bool bFinish);
    // The answer statistics page asks to be closed.
    void answer_info_data(const QString &strData);

private:
    void putPageAway(WebViewWidget *page);
    static bool showsWebAppPage(const WebViewWidget *page);

    BoardTools *m_board;
    Hooks m_hooks;
    bool m_bSendsUnreadableGameResult = false;
    QWidget *m_pHome = nullptr;
    QPointer<WebViewWidget> m_pGamePage;
    QPointer<WebViewWidget> m_pLotteryPage;
    QPointer<WebViewWidget> m_pAnswerPage;
    int m_iLotteryType = 0;
    Position m_position;
};
