#pragma once

#include "activities/PrimerTestWidget.h"
#include "lobby/pages/OutTestWidget.h"
#include "rooms/RoomDispatch.h"

#include <QObject>
#include <QPointer>
#include <QRect>

#include <functional>

class BoardTools;
class QPushButton;
class QWidget;

// The tests of a seat room: the out-of-class test ("out_test"), its button and its window on the
// class's test paper, and the class's in-class test statistic panel over the board
// ("in_test_statistic").
class SeatTests : public QObject
{
    Q_OBJECT

public:
    struct Window
    {
        QWidget *window = nullptr;
        // The screen's horizontal resolution, which the test window is built for.
        int dpi = 96;
        std::function<int()> classId;
        // Whether the class runs with its service signals connected.
        std::function<bool()> classActive;
        std::function<bool()> serviceConnected;
    };
    SeatTests(Window window, BoardTools *board);

    // The out-of-class test button (hidden) at its place on the window.
    QPushButton *createButton(const QRect &geometry);
    QPushButton *button() const { return m_pOutTestBtn; }

    // "out_test" "open": the out-of-class test button and window.
    RoomDispatch::Domain outTestRow();
    // "in_test_statistic": the class's test statistic panel over the board ("open", "close").
    RoomDispatch::Domain testStatisticRow();

    // The out-of-class test window: opened when there is none yet (or only one left from a class
    // that has ended, which it replaces), on the class's test paper over the available desktop; closed (its
    // page first) once the answer has gone out to the message server in the class the window was opened in,
    // and with the class window's reset after its class. A window the student leaves (its close button,
    // Escape, the window manager's close) while its class runs is only hidden, its page as the student
    // left it, and the next opening shows it again; after the class's end the leave closes it with its page.
    void openOutTestWindow(int dpi);
    OutTestWidget *outTestWindow() const { return m_pOutTestWidget; }
    // Hands in the out-of-class test: data is the text the test page submitted. An answer that
    // cannot go out (the class is over, or the connection is down) leaves the window open with a
    // notice saying so, and goes to the log.
    void submitOutTest(const QString &data);
    // The teacher ended the class: an open test window says at once that it can no longer be handed
    // in, and the class window comes over it, so that the student sees the class's end notice.
    void classEnded();
    // The shared "out_test" status: true shows the button (false leaves it as it is).
    void applyStatus(const QString &text);

    // The test statistic panel with its dim layer, when open.
    void closeTestStatistic();
    QPointer<PrimerTestWidget> &statistic() { return m_pTestStatistic; }
    QPointer<QWidget> &statisticMask() { return m_pTestStatisticMask; }
    // The panel closed, any opening cancelled, the button hidden, the test window closed with its
    // page: the class window is reset when it closes after its class.
    void reset();

public slots:
    // The out-of-class test button opens the test window (one at a time).
    void open_out_test();
    // The test statistic panel's close button.
    void close_test_statistic();

private:
    void closeOutTestWindow();
    // A window the student left in the class shows again as they left it.
    void showOutTestWindowAgain();
    // The test window was opened in the class that runs now, and that class still runs.
    bool outTestClassRuns() const;
    void onTestStatisticOpen();

    Window m_window;
    BoardTools *m_board;
    QPushButton *m_pOutTestBtn = nullptr;
    QPointer<OutTestWidget> m_pOutTestWidget;
    // The test window was opened in the class that runs now (not one that has ended since).
    bool m_bOutTestOfThisClass = false;
    // The answer of this class's last test window went out; the window is gone.
    bool m_bOutTestHandedIn = false;
    QPointer<PrimerTestWidget> m_pTestStatistic;
    QPointer<QWidget> m_pTestStatisticMask;
    // Counts the test statistic's openings and what cancels one (a close, the class's end): a
    // panel is built only for the latest opening, in a running class.
    int m_iTestStatisticRequest = 0;
};
