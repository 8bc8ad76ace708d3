// The whiteboard on a 1366 x 738 board: replaying a fetched page, redrawing it and undoing
// its last stroke, for pages of 100, 1,000 and 10,000 chunks of 12 points, against a bare
// QPainter drawing the same polylines with the same pen; the cost of one mouse move while
// drawing, sends included; and the heap that a stored item takes against its message text.
#include "app/HttpInterFace.h"
#include "app/SocketHandler.h"
#include "board/BoardView.h"
#include "board/Msg.h"
#include "tools/localservice/LocalService.h"
#include "tools/localservice/MessageServer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QSignalSpy>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// The bare canvas and the board view both take this size, so the two sides paint the same number
// of pixels.
const QSize BoardSize(1366, 738);
constexpr int OwnId = 7;
constexpr int TeacherId = 900;

// One chunk in two forms of the same data: points and colour for the bare painter, and the message
// text that the board parses.
struct Stroke
{
    // Coordinates are fractions of the board, kept between 0 and 1.
    QVector<QPointF> points;
    int colour = 0;
    QString text;
};

// Strokes as the teacher draws them: random walks cut into chunks of 12 points, the first
// chunk of each stroke marked with "domain_id" 1.
QVector<Stroke> makeChunks(int count, int userId)
{
    // The fixed seed makes every call repeat the same walk, so runs are comparable and a shorter
    // list has the same shapes as the start of a longer one.
    QRandomGenerator rng(7);
    QVector<Stroke> chunks;
    QPointF at(0.5, 0.5);
    for (int i = 0; i < count; ++i) {
        Stroke s;
        // Gives 0 to 5, which bareDraw uses as an index into its six colours.
        s.colour = int(rng.bounded(6));
        // Every eighth chunk jumps to a new place; the others walk on from the last point. A full
        // stroke is therefore 8 chunks, or 96 points.
        if (i % 8 == 0)
            at = QPointF(rng.bounded(1.0), rng.bounded(1.0));
        for (int p = 0; p < 12; ++p) {
            at += QPointF(rng.bounded(0.02) - 0.01, rng.bounded(0.02) - 0.01);
            at = QPointF(qBound(0.0, at.x(), 1.0), qBound(0.0, at.y(), 1.0));
            // Rounding to six decimals happens before both uses, so the painter gets the values
            // that the message carries: 0.1234567 becomes 0.123457 in both.
            s.points.append(QPointF(QString::number(at.x(), 'f', 6).toDouble(),
                                    QString::number(at.y(), 'f', 6).toDouble()));
        }
        QJsonArray trail;
        for (const QPointF &p : s.points)
            trail.append(QJsonObject{{"x", p.x()}, {"y", p.y()}});
        const QJsonObject message{{"domain", "draw"},
                                  {"command", "trail"},
                                  {"domain_id", i % 8 == 0 ? 1 : 2},
                                  {"user_id", userId},
                                  {"content", QJsonObject{{"trail", trail},
                                                          {"color", s.colour},
                                                          {"type", "pencil"},
                                                          {"width", "0.0035"},
                                                          {"widthType", "1"}}}};
        s.text = QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
        chunks.append(s);
    }
    return chunks;
}

// Each message goes in as a JSON string, not as an object, so its quotes are escaped and a reader
// has to parse twice: first the array, then each element.
QString pageText(const QVector<Stroke> &chunks)
{
    QJsonArray page;
    for (const Stroke &s : chunks)
        page.append(s.text);
    return QString::fromUtf8(QJsonDocument(page).toJson(QJsonDocument::Compact));
}

// Returns the fastest run in seconds. The before step runs ahead of every run and outside the
// clock, so it can restore state that the work uses up.
double bestOf(int runs, const std::function<void()> &before, const std::function<void()> &work)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        before();
        QElapsedTimer t;
        t.start();
        work();
        best = std::min(best, double(t.nsecsElapsed()) / 1e9);
    }
    return best;
}

// The bare work: one painter on a blank canvas drawing the polylines with the board's pen.
void bareDraw(QImage *canvas, const QVector<Stroke> &chunks)
{
    static const QStringList palette{"#000000", "#d1021c", "#fddc01", "#7dd21f", "#228bf7", "#9b0df5"};
    // Clearing is part of the timed work and gives each run the same empty canvas.
    canvas->fill(Qt::transparent);
    QPainter painter(canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    // Maps the 0 to 1 coordinates to pixels: (0.5, 0.5) lands at (683, 369). The pen's width is in
    // the same units and is scaled with them.
    painter.scale(canvas->width(), canvas->height());
    for (const Stroke &s : chunks) {
        painter.setPen(QPen(QBrush(QColor(palette.at(s.colour))), BoardView::DefaultPencilWidth,
                            Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolyline(s.points.constData(), s.points.size());
    }
}

// Counts bytes in live allocations, not memory held from the system, so the difference between two
// readings leaves out blocks freed in between.
size_t heapInUse()
{
    return mallinfo2().uordblks;
}

void measurePages(BoardView *view)
{
    std::printf("%-8s %10s %10s %10s %10s %10s %10s %10s\n", "chunks", "bare ms", "replay ms", "ratio",
                "redraw ms", "ratio", "undo ms", "ratio");
    QImage bare(BoardSize, QImage::Format_ARGB32_Premultiplied);
    for (const int count : {100, 1000, 10000}) {
        const int runs = count >= 10000 ? 2 : 3;
        QVector<Stroke> chunks = makeChunks(count, TeacherId);
        // The page ends with the own stroke of three chunks that the undo takes away.
        const QVector<Stroke> own = makeChunks(3, OwnId);
        const QString text = pageText(chunks + own);

        const double bareTime = bestOf(
            runs, [] {}, [&] { bareDraw(&bare, chunks + own); });
        // Each replay starts from cleared pages. The last run leaves the page loaded, and the
        // redraw below depends on that.
        const double replayTime = bestOf(
            runs, [&] { view->clearAllPages(); }, [&] { view->loadPage("board", text); });
        const double redrawTime = bestOf(
            runs, [] {}, [&] { view->switchPage(0); });
        // An undo uses up the stroke, so the page is loaded again, untimed, before each run.
        const double undoTime = bestOf(
            runs,
            [&] {
                view->clearAllPages();
                view->loadPage("board", text);
            },
            [&] { view->undoLastStroke(QString::number(OwnId)); });
        // With a count of 100, 103 chunks go in and 100 must remain. A mismatch is printed but
        // does not stop the run.
        if (view->pages().value(0).size() != count)
            std::printf("wrong result: %d items after the undo\n", view->pages().value(0).size());
        std::printf("%-8d %10.2f %10.2f %10.2f %10.2f %10.2f %10.2f %10.2f\n", count, bareTime * 1e3,
                    replayTime * 1e3, replayTime / bareTime, redrawTime * 1e3, redrawTime / bareTime,
                    undoTime * 1e3, undoTime / bareTime);
    }
}

void measureMoves(BoardView *view)
{
    constexpr int Moves = 5000;
    // Drops the page left by the previous measurement, so that the moves start on an empty board.
    view->clearAllPages();
    view->switchPage(0);
    // sendEvent delivers synchronously, so the handling is finished when it returns and the clock
    // covers it without any queueing.
    auto send = [view](QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, const QPoint &pos) {
        QMouseEvent event(type, pos, view->mapToGlobal(pos), button, held, Qt::NoModifier);
        QApplication::sendEvent(view, &event);
    };
    QElapsedTimer t;
    // The press puts the board into drawing before the clock starts; the release comes after the
    // time has been read. Only moves are timed.
    send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, QPoint(100, 100));
    t.start();
    for (int i = 0; i < Moves; ++i) {
        // Keeps x within 100 to 1199 and y within 100 to 599, inside the board. For i = 200 the
        // position is (400, 200).
        const QPoint pos(100 + (i * 7) % 1100, 100 + (i * 3) % 500);
        send(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, pos);
    }
    const double seconds = double(t.nsecsElapsed()) / 1e9;
    send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, QPoint(600, 300));
    std::printf(
        "mouse move while drawing: %.2f us per event (a chunk sent every 11 points), %d chunks kept\n",
        seconds * 1e6 / Moves, view->pages().value(0).size());
}

// Compares heap growth with the UTF-8 size of the messages. The text is plain ASCII, so holding it
// as a QString would already take two bytes per character.
void measureHeap()
{
    constexpr int Count = 5000;
    const QVector<Stroke> chunks = makeChunks(Count, TeacherId);
    double textBytes = 0;
    for (const Stroke &s : chunks)
        textBytes += s.text.toUtf8().size();
    BoardPage page;
    // Read after the chunks and their texts exist, so that only what the parsing and storing below
    // keep shows up in the difference.
    const size_t before = heapInUse();
    for (const Stroke &s : chunks)
        page.append(Msg::fromJson(QStringLiteral("T900"), s.text));
    const size_t after = heapInUse();
    const double perItem = double(after - before) / Count;
    std::printf("stored chunk of 12 points: %.0f heap bytes per item, message text %.0f bytes, ratio %.2f\n",
                perItem, textBytes / Count, perItem / (textBytes / Count));
}

} // namespace

// Starts a local message server, logs the shared socket in to it and then runs the three
// measurements on one view. Exits with 1 if the server does not start or either signal fails to
// arrive.
int main(int argc, char *argv[])
{
    // Must be set before QApplication is constructed, because that is when Qt picks its platform
    // plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The board logs every chunk it sends; the figures are what counts here.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});

    HttpInterFace::instance()->user_id = OwnId;
    HttpInterFace::instance()->teacher.user_id = TeacherId;
    LocalService service;
    if (!service.startMessageServer(0))
        return 1;
    SocketHandler *socket = SocketHandler::instance();
    // Both spies exist before the connection starts, so neither signal can be missed.
    QSignalSpy created(socket, &SocketHandler::sigCreatConf);
    QSignalSpy connected(socket, &SocketHandler::sigLoginSuccess);
    socket->setIntervals(600000, 600000);
    socket->setIdentity("room-1", QString::number(OwnId));
    socket->connectToServer("127.0.0.1", QString::number(service.messagePort()));
    // wait() only notices signals that arrive after it is called; the isEmpty() test accepts one
    // that came earlier.
    if (!connected.wait(5000) && connected.isEmpty())
        return 1;
    socket->sendLogin(QString::number(OwnId), "3", "Ann", QString(), "107", "tok");
    if (!created.wait(5000) && created.isEmpty())
        return 1;

    BoardView view;
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.resize(BoardSize);
    view.show();
    view.setBoardMode("board");
    std::printf("board %dx%d, chunks of 12 points\n", BoardSize.width(), BoardSize.height());
    measurePages(&view);
    measureMoves(&view);
    measureHeap();
    return 0;
}
