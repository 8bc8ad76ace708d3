// The whiteboard view against an in-process message server: the chunks a stroke sends, the
// page keys it sends and asks under, redrawing, undo, the hit test and hostile input.
#include "app/HttpInterFace.h"
#include "app/SocketHandler.h"
#include "board/BoardPainter.h"
#include "board/BoardView.h"
#include "tests/TestWait.h"
#include "tools/localservice/LocalService.h"
#include "tools/localservice/MessageServer.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMouseEvent>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

constexpr int Wait = TestWait;
constexpr int OwnId = 7;
constexpr int TeacherId = 900;

using Items = QVector<QPair<QString, QString>>; // owner, message

// Collects the warnings logged while it lives.
class WarningLog
{
public:
    WarningLog() : m_previous(qInstallMessageHandler(handler)) { s_current = this; }
    ~WarningLog()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    QStringList lines;

private:
    static void handler(QtMsgType type, const QMessageLogContext &, const QString &text)
    {
        if (type == QtWarningMsg && s_current)
            s_current->lines.append(text);
    }
    static WarningLog *s_current;
    QtMessageHandler m_previous;
};
WarningLog *WarningLog::s_current = nullptr;

std::unique_ptr<BoardView> makeView(const QSize &size = QSize(1000, 500))
{
    auto view = std::make_unique<BoardView>();
    view->setAttribute(Qt::WA_DontShowOnScreen);
    view->resize(size);
    view->show();
    return view;
}

void mouse(BoardView *view, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held,
           const QPoint &pos)
{
    QMouseEvent event(type, pos, view->mapToGlobal(pos), button, held, Qt::NoModifier);
    QApplication::sendEvent(view, &event);
}

// Press at the first point, move through the others, release at the last.
void stroke(BoardView *view, const QVector<QPoint> &pixels, Qt::MouseButton button = Qt::LeftButton)
{
    mouse(view, QEvent::MouseButtonPress, button, button, pixels.first());
    for (int i = 1; i < pixels.size() - 1; ++i)
        mouse(view, QEvent::MouseMove, Qt::NoButton, button, pixels.at(i));
    mouse(view, QEvent::MouseButtonRelease, button, Qt::NoButton, pixels.last());
}

QString pointsText(const QVector<QPointF> &points)
{
    QStringList parts;
    for (const QPointF &p : points)
        parts.append(QStringLiteral(R"({"x":%1,"y":%2})").arg(p.x()).arg(p.y()));
    return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
}

QString ownChunk(int phase, const QVector<QPointF> &points)
{
    return QStringLiteral(R"({"command":"trail","content":{"color":4,"trail":%1,"type":"pencil",)"
                          R"("width":"0.0035","widthType":"1"},"domain":"draw","domain_id":%2,"user_id":%3})")
        .arg(pointsText(points))
        .arg(phase)
        .arg(OwnId);
}

QString trail(int domainId, double x, int userId = TeacherId, int colour = 2, double y = 0.5)
{
    QString idPart = domainId ? QStringLiteral(R"("domain_id":%1,)").arg(domainId) : QString();
    return QStringLiteral(R"({"domain":"draw","command":"trail",%1"user_id":%2,"content":{"type":"pencil",)"
                          R"("color":%3,"trail":[{"x":%4,"y":%5},{"x":%6,"y":%5}]}})")
        .arg(idPart)
        .arg(userId)
        .arg(colour)
        .arg(x)
        .arg(y)
        .arg(x + 0.1);
}

QString polygon(const QVector<QPointF> &corners, int userId = TeacherId)
{
    QStringList parts;
    for (const QPointF &p : corners)
        parts.append(QStringLiteral(R"({"x":"%1","y":"%2"})").arg(p.x()).arg(p.y()));
    return QStringLiteral(R"({"domain":"draw","command":"polygon","user_id":%1,"content":{"color":1,)"
                          R"("trail":[%2]}})")
        .arg(userId)
        .arg(parts.join(QLatin1Char(',')));
}

QString ellipse(const QRectF &r, const QString &angle = QStringLiteral("0"), int userId = TeacherId)
{
    return QStringLiteral(R"({"domain":"draw","command":"ellipse","user_id":%1,"content":{"color":5,)"
                          R"("rectX":"%2","rectY":"%3","rectWidth":"%4","rectHeight":"%5","angle":"%6"}})")
        .arg(userId)
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height())
        .arg(angle);
}

QString text(double x, double y, int userId = TeacherId)
{
    return QStringLiteral(
               R"({"domain":"draw","command":"text","user_id":%1,"content":{"color":0,"text":"Wq",)"
               R"("x":%2,"y":%3,"fontsize":30}})")
        .arg(userId)
        .arg(x)
        .arg(y);
}

QString page(const QStringList &messages)
{
    return QString::fromUtf8(
        QJsonDocument(QJsonArray::fromStringList(messages)).toJson(QJsonDocument::Compact));
}

Items itemsOf(const BoardView &view, int number)
{
    Items items;
    const BoardPage held = view.pages().value(number);
    for (const Msg &m : held.items())
        items.append({m.uid(), m.json()});
    return items;
}

// A fresh replay of messages on a blank canvas of the given size.
QImage replay(const QSize &size, const QStringList &messages)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    BoardPainter painter(&image, BoardView::DefaultPencilWidth, BoardView::DefaultEraserWidth);
    for (const QString &m : messages)
        painter.drawItem(DrawMessage::parse(m.toUtf8()));
    return image;
}

bool anyInk(const QImage &image, const QRect &area)
{
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            if (qAlpha(image.pixel(x, y)) != 0)
                return true;
        }
    }
    return false;
}

// The board as the classroom windows show it on a 1366 x 768 screen. Every pen is a fraction
// of the board and is scaled with it: the pencil (0.0035) has a half width of
// 0.00175 * 1366 = 2.39 px across and 0.00175 * 738 = 1.29 px down, so a dot is an ellipse of
// those radii about its point and a line is that much wide on either side. Antialiasing may
// touch one pixel more: ink lies within 2.39 + 1 px of the line, the centre of each inked pixel
// taken.
const QSize Board(1366, 738);
constexpr double PencilReach = 3.39;
const QColor PenColour(0x22, 0x8b, 0xf7); // "#228bf7", palette entry 4, the pencil's default

double distanceToSegment(const QPointF &p, const QPointF &a, const QPointF &b)
{
    const QPointF d = b - a;
    const double length2 = QPointF::dotProduct(d, d);
    const double t = length2 > 0 ? qBound(0.0, QPointF::dotProduct(p - a, d) / length2, 1.0) : 0.0;
    const QPointF off = p - (a + t * d);
    return std::sqrt(QPointF::dotProduct(off, off));
}

// The first inked pixel whose centre lies farther than reach from the line through the points
// (pixels; one point is a line of no length), described; empty when there is none.
QString strayInk(const QImage &canvas, const QVector<QPointF> &line, double reach)
{
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            if (qAlpha(canvas.pixel(x, y)) == 0)
                continue;
            const QPointF centre(x + 0.5, y + 0.5);
            double nearest = distanceToSegment(centre, line.first(), line.first());
            for (int i = 1; i < line.size(); ++i)
                nearest = qMin(nearest, distanceToSegment(centre, line.at(i - 1), line.at(i)));
            if (nearest > reach)
                return QStringLiteral("ink at (%1, %2), %3 px from the line")
                    .arg(x)
                    .arg(y)
                    .arg(nearest, 0, 'f', 1);
        }
    }
    return QString();
}

// The pixel under each point and under the middle of each segment lies wholly inside the pen's
// ellipse about the line (its far corner is at most 1 px across and down: (1/2.39)^2 +
// (1/1.29)^2 = 0.78 < 1), so it is inked in full in the pen's colour. The first that is not,
// described; empty when all are.
QString missingInk(const QImage &canvas, const QVector<QPointF> &line, const QColor &colour)
{
    QVector<QPointF> under = line;
    for (int i = 1; i < line.size(); ++i)
        under.append((line.at(i - 1) + line.at(i)) / 2);
    for (const QPointF &p : qAsConst(under)) {
        const QPoint pixel(int(std::floor(p.x())), int(std::floor(p.y())));
        const QColor got = canvas.pixelColor(pixel);
        if (got.alpha() != 255 || got.rgb() != colour.rgb())
            return QStringLiteral("pixel (%1, %2) under (%3, %4) is %5 with alpha %6")
                .arg(pixel.x())
                .arg(pixel.y())
                .arg(p.x())
                .arg(p.y())
                .arg(got.name())
                .arg(got.alpha());
    }
    return QString();
}

// A pencil chunk of the default colour from the teacher, at board fractions.
QString pencilChunk(int domainId, const QVector<QPointF> &points)
{
    return QStringLiteral(R"({"domain":"draw","command":"trail","domain_id":%1,"user_id":%2,)"
                          R"("content":{"type":"pencil","color":4,"width":"0.0035","trail":%3}})")
        .arg(domainId)
        .arg(TeacherId)
        .arg(pointsText(points));
}

} // namespace

Q_DECLARE_METATYPE(QVector<QPoint>)

class TestBoardView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void strokeChunks_data();
    void strokeChunks();
    void keysByMode_data();
    void keysByMode();
    void pageRequests();
    void redrawMatchesReplay_data();
    void redrawMatchesReplay();
    void undo_data();
    void undo();
    void hitTest_data();
    void hitTest();
    void hostileInput_data();
    void hostileInput();
    void colours_data();
    void colours();
    void itemsDrawn_data();
    void itemsDrawn();
    void linesStayWithinThePen_data();
    void linesStayWithinThePen();
    void eraserPointClearsADot();
    void latePageDoesNotPaintOverShownOne();
    void pagesOfOtherKeys_data();
    void pagesOfOtherKeys();
    void pageFetchedAgainIsMatched();
    void drawingRights();
    void cursorLeavesNoOverride();
    void strokesAndUndoReachAnotherStudent();

private:
    // Frames of a type that the client sent since the last call. A marker frame sent after
    // them shows that none is still on its way.
    QVector<SocketFrame> sent(SocketMsgType type);

    LocalService m_service;
};

void TestBoardView::initTestCase()
{
    HttpInterFace::instance()->user_id = OwnId;
    HttpInterFace::instance()->teacher.user_id = TeacherId;
    QVERIFY(m_service.startMessageServer(0));
    SocketHandler *socket = SocketHandler::instance();
    QSignalSpy connected(socket, &SocketHandler::sigLoginSuccess);
    QSignalSpy created(socket, &SocketHandler::sigCreatConf);
    socket->setIntervals(600000, 600000);
    socket->setIdentity(QStringLiteral("room-1"), QString::number(OwnId));
    socket->connectToServer(QStringLiteral("127.0.0.1"), QString::number(m_service.messagePort()));
    QVERIFY(connected.wait(Wait) || !connected.isEmpty());
    socket->sendLogin(QString::number(OwnId), "3", "Ann", QString(), "107", "tok");
    QVERIFY(created.wait(Wait) || !created.isEmpty());
}

void TestBoardView::init()
{
    sent(SocketMsgType::ClientReady);
}

QVector<SocketFrame> TestBoardView::sent(SocketMsgType type)
{
    MessageServer *server = m_service.messageServer();
    SocketHandler::instance()->sendClientReady();
    const bool arrived = QTest::qWaitFor(
        [server] { return !server->receivedOfType(SocketMsgType::ClientReady).isEmpty(); }, Wait);
    const QVector<SocketFrame> frames = server->receivedOfType(type);
    server->clearReceived();
    if (!arrived)
        qWarning("the marker frame did not arrive");
    return frames;
}

void TestBoardView::strokeChunks_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QVector<QPoint>>("pixels");
    QTest::addColumn<QStringList>("chunks");

    QVector<QPoint> tenMoves{{250, 250}};
    QVector<QPointF> middle{{0.25, 0.5}, {0.25, 0.5}};
    for (int i = 1; i <= 10; ++i) {
        tenMoves.append(QPoint(250 + 10 * i, 250));
        middle.append(QPointF(0.25 + 0.01 * i, 0.5));
    }
    QTest::newRow("press, 10 moves, release") << QSize(1000, 500) << (tenMoves + QVector<QPoint>{{400, 300}})
                                              << QStringList{ownChunk(1, {{0.25, 0.5}}), ownChunk(2, middle),
                                                             ownChunk(3, {{0.35, 0.5}, {0.4, 0.6}})};
    QTest::newRow("no move") << QSize(1000, 500) << QVector<QPoint>{{100, 100}, {200, 200}}
                             << QStringList{ownChunk(1, {{0.1, 0.2}}),
                                            ownChunk(3, {{0.1, 0.2}, {0.1, 0.2}, {0.2, 0.4}})};
    QTest::newRow("joining point at (0,0) is left out")
        << QSize(1000, 500) << QVector<QPoint>{{0, 0}, {100, 50}}
        << QStringList{ownChunk(1, {{0, 0}}), ownChunk(3, {{0, 0}, {0.1, 0.1}})};
    QTest::newRow("6 decimal places")
        << QSize(300, 300) << QVector<QPoint>{{100, 200}, {200, 100}}
        << QStringList{ownChunk(1, {{0.333333, 0.666667}}),
                       ownChunk(3, {{0.333333, 0.666667}, {0.333333, 0.666667}, {0.666667, 0.333333}})};
}

void TestBoardView::strokeChunks()
{
    QFETCH(QSize, size);
    QFETCH(QVector<QPoint>, pixels);
    QFETCH(QStringList, chunks);
    auto view = makeView(size);
    view->setBoardMode("board");
    QSignalSpy pressed(view.get(), &BoardView::sigPressed);
    stroke(view.get(), pixels);

    QStringList texts;
    for (const SocketFrame &f : sent(SocketMsgType::UpdateShareContent)) {
        QCOMPARE(f.entryText(0), QStringLiteral("board"));
        QCOMPARE(f.entryText(1), QStringLiteral("n"));
        texts.append(f.entryText(2));
    }
    QCOMPARE(texts, chunks);
    QCOMPARE(pressed.count(), 1);
    // Each chunk is kept as the own user's item of the page.
    Items own;
    for (const QString &c : chunks)
        own.append({QString::number(OwnId), c});
    QCOMPARE(itemsOf(*view, 0), own);
    // A press and a release without a move draw nothing.
    QCOMPARE(anyInk(view->canvas(), view->rect()), pixels.size() > 2);
}

void TestBoardView::keysByMode_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("cached");
    QTest::newRow("board") << "board" << 0 << "board" << 0;
    QTest::newRow("ppt") << "ppt" << 3 << "ppt:3" << 3;
    QTest::newRow("largeppt") << "largeppt" << 3 << "largeppt:3" << 3;
    QTest::newRow("largeboard") << "largeboard" << 2 << "largeboard" << 0;
}

void TestBoardView::keysByMode()
{
    QFETCH(QString, mode);
    QFETCH(int, number);
    QFETCH(QString, key);
    QFETCH(int, cached);
    auto view = makeView();
    view->clearAllPages();
    view->setBoardMode(mode);
    view->switchPage(number);
    const QVector<SocketFrame> asked = sent(SocketMsgType::GetShareContent);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().entryText(0), key);
    QCOMPARE(asked.first().entryText(1), QStringLiteral("n"));
    QCOMPARE(view->currentPageKey(), key);

    stroke(view.get(), {{10, 10}, {20, 20}});
    const QVector<SocketFrame> strokes = sent(SocketMsgType::UpdateShareContent);
    QCOMPARE(strokes.size(), 2);
    for (const SocketFrame &f : strokes)
        QCOMPARE(f.entryText(0), key);
    // The stroke, a live item and the fetched page all land on the page shown.
    view->applyDrawMessage("T900", trail(1, 0.5));
    view->loadPage(key, page({trail(1, 0.2)}));
    QCOMPARE(view->pages().value(cached).size(), 4);
    QCOMPARE(view->pages().keys(), QList<int>{cached});
}

void TestBoardView::pageRequests()
{
    auto view = makeView();
    view->setBoardMode("board");
    // Page 0 is held from the start: shown again without asking.
    view->loadPage("board", page({trail(1, 0.2)}));
    view->switchPage(0);
    QVERIFY(sent(SocketMsgType::GetShareContent).isEmpty());
    QVERIFY(anyInk(view->canvas(), view->rect()));
    // Once the pages are forgotten the board is asked for again.
    view->resetPages(QString());
    QVERIFY(!anyInk(view->canvas(), view->rect()));
    view->switchPage(0);
    view->clearAllPages();
    view->switchPage(0);
    QCOMPARE(sent(SocketMsgType::GetShareContent).size(), 2);

    // A courseware page asked for is held empty; showing it again does not ask twice.
    view->setBoardMode("ppt");
    view->switchPage(2);
    view->switchPage(3);
    view->switchPage(2);
    const QVector<SocketFrame> asked = sent(SocketMsgType::GetShareContent);
    QCOMPARE(asked.size(), 2);
    QCOMPARE(asked.at(0).entryText(0), QStringLiteral("ppt:2"));
    QCOMPARE(asked.at(1).entryText(0), QStringLiteral("ppt:3"));
    QVERIFY(!anyInk(view->canvas(), view->rect()));
    // Courseware page 0 held empty is asked for every time.
    view->switchPage(0);
    view->switchPage(0);
    QCOMPARE(sent(SocketMsgType::GetShareContent).size(), 2);

    // A text other than "" keeps the pages.
    view->switchPage(2);
    view->resetPages("keep");
    QVERIFY(view->pages().contains(2));
    QCOMPARE(view->resetText(), QStringLiteral("keep"));
}

void TestBoardView::redrawMatchesReplay_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QVector<int>>("removed"); // positions in the page before the operation
    // The page: four loaded items, then the own stroke of three chunks (positions 4 to 6).
    QTest::newRow("switch and back") << "switch" << QVector<int>{};
    QTest::newRow("undo") << "undo" << QVector<int>{4, 5, 6};
    QTest::newRow("erase") << "erase" << QVector<int>{1};
    QTest::newRow("resize") << "resize" << QVector<int>{};
    QTest::newRow("teacher's undo") << "teacher undo" << QVector<int>{3};
}

void TestBoardView::redrawMatchesReplay()
{
    QFETCH(QString, operation);
    QFETCH(QVector<int>, removed);
    auto view = makeView(QSize(600, 400));
    view->setBoardMode("ppt");
    view->switchPage(1);
    view->loadPage("ppt:1", page({trail(1, 0.1), polygon({{0.1, 0.6}, {0.3, 0.6}, {0.3, 0.9}, {0.1, 0.9}}),
                                  ellipse(QRectF(0.5, 0.1, 0.3, 0.2), "30"), text(0.6, 0.6)}));
    QVector<QPoint> pixels;
    for (int i = 0; i <= 12; ++i)
        pixels.append(QPoint(50 + 30 * i, 150 + 10 * i));
    stroke(view.get(), pixels);
    const Items before = itemsOf(*view, 1);
    QCOMPARE(before.size(), 7);

    if (operation == "switch") {
        view->switchPage(2);
        view->switchPage(1);
    } else if (operation == "undo") {
        view->applyDrawCommand(QString::number(OwnId), R"({"domain":"draw","command":"undo"})");
    } else if (operation == "erase") {
        view->removeItemAt(QString::number(OwnId), QPointF(20, 75));
    } else if (operation == "resize") {
        view->resize(700, 300);
    } else if (operation == "teacher undo") {
        view->applyDrawCommand("T900", R"({"domain":"draw","command":"undo"})");
    }

    Items after;
    QStringList remaining;
    for (int i = 0; i < before.size(); ++i) {
        if (!removed.contains(i)) {
            after.append(before.at(i));
            remaining.append(before.at(i).second);
        }
    }
    QCOMPARE(itemsOf(*view, 1), after);
    const QImage expected = replay(view->size(), remaining);
    QVERIFY(anyInk(expected, expected.rect()));
    QVERIFY(view->canvas() == expected);
}

void TestBoardView::undo_data()
{
    // Items as "owner/label": owner "load" is an item of a loaded page sent by the teacher
    // (stored as "T900"); any other owner is a live item from that sender. Labels: t1 to t3
    // trail chunks with that "domain_id", n a trail without one, p polygon, e ellipse, x text.
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("uid");
    QTest::addColumn<QStringList>("left");

    QTest::newRow("own stroke back to its first chunk, others stay")
        << QStringList{"7/t1", "7/t2", "7/t3", "8/t1", "7/t1", "8/t2", "7/t2", "7/t3"} << "7"
        << QStringList{"7/t1", "7/t2", "7/t3", "8/t1", "8/t2"};
    QTest::newRow("teacher's live item after loaded ones")
        << QStringList{"load/t1", "load/t3", "T900/t1", "T900/t3"} << "T900"
        << QStringList{"T900/t1", "T900/t3"};
    QTest::newRow("teacher's loaded stroke")
        << QStringList{"load/t1", "load/t2", "load/t3"} << "T900" << QStringList{};
    QTest::newRow("the bare teacher id owns no loaded item")
        << QStringList{"load/t1"} << "900" << QStringList{"T900/t1"};
    QTest::newRow("owner without items") << QStringList{"8/t1"} << "7" << QStringList{"8/t1"};
    QTest::newRow("no items") << QStringList{} << "7" << QStringList{};
    QTest::newRow("shapes without domain_id are one stroke each")
        << QStringList{"9/p", "9/e", "9/x"} << "9" << QStringList{"9/p", "9/e"};
    QTest::newRow("chunks without their first stop at a shape")
        << QStringList{"9/p", "9/t2", "9/t3"} << "9" << QStringList{"9/p"};
    QTest::newRow("trails without any first chunk all go")
        << QStringList{"9/n", "8/t1", "9/n"} << "9" << QStringList{"8/t1"};
}

void TestBoardView::undo()
{
    QFETCH(QStringList, items);
    QFETCH(QString, uid);
    QFETCH(QStringList, left);
    auto view = makeView();
    view->setBoardMode("board");
    // Each item's own position keeps the messages apart.
    QMap<QString, QString> labelOf;
    for (int i = 0; i < items.size(); ++i) {
        const QString owner = items.at(i).section('/', 0, 0);
        const QString label = items.at(i).section('/', 1);
        const double x = 0.05 * (i + 1);
        QString message;
        if (label.startsWith('t'))
            message = trail(label.mid(1).toInt(), x);
        else if (label == "n")
            message = trail(0, x);
        else if (label == "p")
            message = polygon({{x, 0.1}, {x + 0.05, 0.1}, {x, 0.2}});
        else if (label == "e")
            message = ellipse(QRectF(x, 0.3, 0.05, 0.05));
        else
            message = text(x, 0.4);
        if (owner == "load")
            view->loadPage("board", page({message}));
        else
            view->applyDrawMessage(owner, message);
        labelOf.insert(message, label);
    }
    view->applyDrawCommand(uid, R"({"domain":"draw","command":"undo"})");

    QStringList got;
    QStringList remaining;
    for (const auto &item : itemsOf(*view, 0)) {
        got.append(item.first + '/' + labelOf.value(item.second));
        remaining.append(item.second);
    }
    QCOMPARE(got, left);
    QVERIFY(view->canvas() == replay(view->size(), remaining));
}

void TestBoardView::hitTest_data()
{
    QTest::addColumn<QPointF>("point"); // hundredths of the board
    QTest::addColumn<QStringList>("left");
    QTest::newRow("on both shapes: only the newer goes") << QPointF(25, 25) << QStringList{"square", "trail"};
    QTest::newRow("in the ellipse's rectangle, outside the ellipse, on the square")
        << QPointF(21, 21) << QStringList{"ellipse", "trail"};
    QTest::newRow("in the ellipse's rectangle only")
        << QPointF(59, 21) << QStringList{"square", "ellipse", "trail"};
    QTest::newRow("a trail is never hit") << QPointF(85, 80) << QStringList{"square", "ellipse", "trail"};
    QTest::newRow("unusable point") << QPointF(qInf(), 20) << QStringList{"square", "ellipse", "trail"};
}

void TestBoardView::hitTest()
{
    QFETCH(QPointF, point);
    QFETCH(QStringList, left);
    auto view = makeView();
    const QMap<QString, QString> items{{polygon({{0.1, 0.1}, {0.3, 0.1}, {0.3, 0.3}, {0.1, 0.3}}), "square"},
                                       {ellipse(QRectF(0.2, 0.2, 0.4, 0.2)), "ellipse"},
                                       {trail(1, 0.8, TeacherId, 2, 0.8), "trail"}};
    view->loadPage("board", page({items.key("square"), items.key("ellipse"), items.key("trail")}));
    WarningLog log;
    view->removeItemAt(QString::number(OwnId), point);
    QStringList got;
    for (const auto &item : itemsOf(*view, 0))
        got.append(items.value(item.second));
    QCOMPARE(got, left);
    QCOMPARE(log.lines.isEmpty(), std::isfinite(point.x()));
}

void TestBoardView::hostileInput_data()
{
    // Route: "load:<key>" a fetched page, "live" an update, "room" a room message.
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("pages"); // "page:items" of every page held afterwards
    QTest::addColumn<QString>("warning");

    const QString good = trail(1, 0.2);
    auto withColour = [](const QString &colour) {
        return R"({"domain":"draw","command":"trail","content":{"type":"pencil","color":)" + colour +
               R"(,"trail":[{"x":0.1,"y":0.1}]}})";
    };
    QString many = R"({"domain":"draw","command":"trail","content":{"type":"pencil","trail":[)";
    for (int i = 0; i < 10000; ++i)
        many += R"({"x":0.5,"y":0.5},)";
    QString tooMany = many + R"({"x":0.5,"y":0.5}]}})";
    many.chop(1);
    many += "]}}";

    QTest::newRow("page not JSON") << "load:board"
                                   << "[not json"
                                   << "0:0"
                                   << "board is not a JSON array";
    QTest::newRow("page not an array") << "load:board"
                                       << R"({"a":1})"
                                       << "0:0"
                                       << "not a JSON array";
    QTest::newRow("elements not message texts") << "load:board"
                                                << R"([1,{},"x","{\"domain\":\"draw\"}",null])"
                                                << "0:0"
                                                << "4 element\\(s\\) not JSON";
    QTest::newRow("colour -1") << "load:board" << page({withColour("-1")}) << "0:1"
                               << "colour -1 is not";
    QTest::newRow("colour 7") << "live" << withColour("7") << "0:1"
                              << "colour 7 is not";
    QTest::newRow("colour 2^31") << "live" << withColour("2147483648") << "0:1"
                                 << "colour 2147483648";
    QTest::newRow("10,000 points") << "load:board" << page({many}) << "0:1"
                                   << "";
    QTest::newRow("10,001 points") << "load:board" << page({tooMany}) << "0:0"
                                   << "more than 10000 points skipped";
    QTest::newRow("1e308 coordinate")
        << "live"
        << R"({"domain":"draw","command":"trail","content":{"trail":[{"x":1e308,"y":0}]}})"
        << "0:1"
        << "1 point";
    QTest::newRow("\"nan\" corner")
        << "live"
        << R"({"domain":"draw","command":"polygon","content":{"trail":[{"x":"nan","y":"0"}]}})"
        << "0:1"
        << "1 point";
    QTest::newRow("\"nan\" ellipse angle")
        << "live"
        << R"({"domain":"draw","command":"ellipse","content":{"rectX":"0","rectY":"0","rectWidth":"0.1",)"
           R"("rectHeight":"0.1","angle":"nan"}})"
        << "0:0"
        << "ellipse with unusable";
    QTest::newRow("content of the wrong type") << "live"
                                               << R"({"domain":"draw","command":"trail","content":5})"
                                               << "0:1"
                                               << "without a point list";
    QTest::newRow("missing keys") << "live"
                                  << R"({"domain":"draw","command":"polygon"})"
                                  << "0:1"
                                  << "without a point list";
    QTest::newRow("page of key ppt:x is page 0") << "load:ppt:x" << page({good}) << "0:1"
                                                 << "no page number";
    QTest::newRow("key ppt:1:2 keeps nothing") << "load:ppt:1:2" << page({good}) << "0:0"
                                               << "names no page";
    QTest::newRow("key ppt:4") << "load:ppt:4" << page({good}) << "0:0 4:1"
                               << "";
    // Kept under the page its key names, as every page is.
    QTest::newRow("page of another board") << "load:largeboard" << page({good}) << "0:1"
                                           << "";
    QTest::newRow("update not JSON") << "live"
                                     << "{{"
                                     << "0:0"
                                     << "error";
    QTest::newRow("update not an object") << "live"
                                          << "[1]"
                                          << "0:0"
                                          << "error";
    QTest::newRow("update of another domain") << "live"
                                              << R"({"domain":5,"command":"trail"})"
                                              << "0:0"
                                              << "";
    QTest::newRow("room message not JSON") << "room"
                                           << "garbage"
                                           << "0:0"
                                           << "error";
    QTest::newRow("room message with a stroke") << "room" << good << "0:0"
                                                << "";
    QTest::newRow("room undo with a bad user id") << "room"
                                                  << R"({"domain":"draw","command":"undo","user_id":"x"})"
                                                  << "0:0"
                                                  << "";
}

void TestBoardView::hostileInput()
{
    QFETCH(QString, route);
    QFETCH(QString, data);
    QFETCH(QString, pages);
    QFETCH(QString, warning);
    auto view = makeView(QSize(300, 200));
    view->setBoardMode(route.contains("ppt") ? "ppt" : "board");
    {
        WarningLog log;
        if (route.startsWith("load:"))
            view->loadPage(route.mid(5), data);
        else if (route == "live")
            view->applyDrawMessage("T900", data);
        else
            view->applyDrawCommand("T900", data);
        if (warning.isEmpty())
            QCOMPARE(log.lines, QStringList());
        else
            QVERIFY2(!log.lines.filter(QRegularExpression(warning)).isEmpty(),
                     qPrintable(log.lines.join('\n')));
    }
    QStringList held;
    for (auto it = view->pages().begin(); it != view->pages().end(); ++it)
        held.append(QStringLiteral("%1:%2").arg(it.key()).arg(it->size()));
    QCOMPARE(held.join(' '), pages);
}

void TestBoardView::colours_data()
{
    QTest::addColumn<QString>("colour");
    QTest::addColumn<QString>("drawn");
    QTest::newRow("2") << "2"
                       << "#fddc01";
    QTest::newRow("6") << "6"
                       << "#ffffff";
    QTest::newRow("-1") << "-1"
                        << "#228bf7";
    QTest::newRow("7") << "7"
                       << "#228bf7";
    QTest::newRow("2^31") << "2147483648"
                          << "#228bf7";
    QTest::newRow("4.5") << "4.5"
                         << "#228bf7";
    QTest::newRow("missing reads 0") << "null"
                                     << "#000000";
}

void TestBoardView::colours()
{
    QFETCH(QString, colour);
    QFETCH(QString, drawn);
    auto view = makeView(QSize(1000, 1000));
    WarningLog log; // bad colours are logged
    view->applyDrawMessage("T900",
                           R"({"domain":"draw","command":"trail","content":{"type":"pencil","color":)" +
                               colour + R"(,"trail":[{"x":0.1,"y":0.5},{"x":0.9,"y":0.5}]}})");
    QCOMPARE(view->canvas().pixelColor(500, 500).name(), drawn);
    QCOMPARE(view->canvas().pixelColor(500, 500).alpha(), 255);
}

void TestBoardView::itemsDrawn_data()
{
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QRect>("inked");
    QTest::addColumn<QRect>("blank");

    QTest::newRow("ellipse turned by 90 degrees stands upright")
        << QStringList{ellipse(QRectF(0.4, 0.45, 0.2, 0.1), "90")} << QRect(498, 398, 5, 5)
        << QRect(396, 496, 8, 8);
    QTest::newRow("unturned ellipse lies flat") << QStringList{ellipse(QRectF(0.4, 0.45, 0.2, 0.1))}
                                                << QRect(398, 498, 5, 5) << QRect(496, 396, 8, 8);
    QTest::newRow("a trail's own width is not used")
        << QStringList{R"({"domain":"draw","command":"trail","content":{"type":"pencil","width":"0.5",)"
                       R"("trail":[{"x":0.1,"y":0.5},{"x":0.9,"y":0.5}]}})"}
        << QRect(500, 499, 1, 2) << QRect(500, 490, 1, 5);
    // The pen's half width is 1.75 px here: on the point's own rows, nothing 10 to 25 px to its right.
    QTest::newRow("one point is a dot")
        << QStringList{R"({"domain":"draw","command":"trail","content":{"type":"pencil","trail":[{"x":0.5,"y":0.5}]}})"}
        << QRect(499, 499, 2, 2) << QRect(510, 497, 16, 7);
    QTest::newRow("eraser clears")
        << QStringList{R"({"domain":"draw","command":"trail","content":{"type":"pencil",)"
                       R"("trail":[{"x":0.3,"y":0.5},{"x":0.6,"y":0.5}]}})",
                       R"({"domain":"draw","command":"trail","content":{"type":"eraser",)"
                       R"("trail":[{"x":0.3,"y":0.5},{"x":0.4,"y":0.5}]}})"}
        << QRect(450, 499, 1, 2) << QRect(320, 495, 70, 10);
    QTest::newRow("a polygon is open") << QStringList{polygon({{0.1, 0.1}, {0.5, 0.1}, {0.5, 0.5}})}
                                       << QRect(300, 99, 1, 2) << QRect(295, 295, 10, 10);
    QTest::newRow("text below its position")
        << QStringList{text(0.1, 0.1)} << QRect(100, 95, 60, 31) << QRect(100, 60, 60, 30);
}

void TestBoardView::itemsDrawn()
{
    QFETCH(QStringList, messages);
    QFETCH(QRect, inked);
    QFETCH(QRect, blank);
    auto view = makeView(QSize(1000, 1000));
    for (const QString &m : messages)
        view->applyDrawMessage("T900", m);
    QVERIFY(anyInk(view->canvas(), inked));
    QVERIFY(!anyInk(view->canvas(), blank));
}

// Lone points and strokes on the board of the windows, by every road that draws them: ink lies
// within the pencil's half width of the line and fills the pixels under it. Pixel positions:
// the press, the moves and the release, as the mouse gives them.
void TestBoardView::linesStayWithinThePen_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<QVector<QPoint>>("pixels");

    const QVector<QPair<const char *, QVector<QPoint>>> lines{
        {"a lone point", {{683, 369}, {683, 369}, {683, 369}}},
        {"leftwards, the first move on the press point",
         {{683, 369}, {683, 369}, {600, 369}, {500, 380}, {420, 380}}},
        {"upwards", {{300, 600}, {300, 500}, {310, 400}, {310, 300}}},
        {"resting on a point midway", {{1000, 100}, {1050, 150}, {1100, 200}, {1100, 200}, {1200, 150}}},
    };
    // "mouse": drawn while the button is held (the release draws nothing); "mouse, shown again":
    // the own chunks drawn when the page is shown again; "live": the teacher's chunks as updates;
    // "page": the same chunks in a fetched page; "resized": the page drawn again at this size;
    // "undo nearby": the page drawn again where another sender's stroke across it was undone.
    for (const char *road : {"mouse", "mouse, shown again", "live", "page", "resized", "undo nearby"}) {
        for (const auto &line : lines)
            QTest::addRow("%s: %s", line.first, road) << QString::fromLatin1(road) << line.second;
    }
}

void TestBoardView::linesStayWithinThePen()
{
    QFETCH(QString, road);
    QFETCH(QVector<QPoint>, pixels);
    auto view = makeView(road == "resized" ? QSize(1000, 540) : Board);
    view->setBoardMode("board");
    view->switchPage(0);

    // The points as fractions of the board, as they travel.
    QVector<QPointF> fractions;
    for (const QPoint &p : pixels)
        fractions.append(QPointF(p.x() / double(Board.width()), p.y() / double(Board.height())));
    // A stroke goes out as its press point alone, then the press point again followed by the rest.
    const QStringList chunks{pencilChunk(1, {fractions.first()}),
                             pencilChunk(3, QVector<QPointF>{fractions.first()} + fractions)};
    // The line drawn: with the mouse, up to the last move; every other road, the whole stroke.
    QVector<QPointF> line;
    for (const QPoint &p : pixels)
        line.append(QPointF(p));

    if (road.startsWith("mouse")) {
        mouse(view.get(), QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, pixels.first());
        for (int i = 1; i < pixels.size() - 1; ++i)
            mouse(view.get(), QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, pixels.at(i));
        line.removeLast();
        if (road == "mouse") {
            // While the button is held.
            QCOMPARE(strayInk(view->canvas(), line, PencilReach), QString());
            QCOMPARE(missingInk(view->canvas(), line, PenColour), QString());
        }
        mouse(view.get(), QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, pixels.last());
        if (road == "mouse, shown again") {
            view->switchPage(0);
            line.append(QPointF(pixels.last()));
        }
    } else if (road == "live") {
        for (const QString &chunk : chunks)
            view->applyDrawMessage(QStringLiteral("T%1").arg(TeacherId), chunk);
    } else if (road == "page") {
        view->loadPage("board", page(chunks));
    } else if (road == "resized") {
        view->loadPage("board", page(chunks));
        view->resize(Board);
    } else if (road == "undo nearby") {
        view->loadPage("board", page(chunks));
        const QString across = R"({"domain":"draw","command":"trail","domain_id":1,"user_id":8,)"
                               R"("content":{"type":"pencil","color":1,"trail":%1}})";
        const QPointF by(0.02, 0.02);
        view->applyDrawMessage(
            "8", QString(across).arg(pointsText({fractions.first() - by, fractions.first() + by})));
        view->applyDrawCommand("8", R"({"domain":"draw","command":"undo"})");
    }
    QCOMPARE(view->canvas().size(), Board);
    QCOMPARE(strayInk(view->canvas(), line, PencilReach), QString());
    QCOMPARE(missingInk(view->canvas(), line, PenColour), QString());
}

// The eraser (0.03 of the board) at one point clears a dot of its width about the point: its half
// width is 0.015 * 1366 = 20.49 px across and 0.015 * 738 = 11.07 px down. A pencil line through
// the point fills pixel rows 368 and 369 (its half width down is 1.29 px about y 369). On those rows
// the eraser's ellipse is at least 20.49 * sqrt(1 - (1 / 11.07)^2) = 20.40 px wide either side of
// x 683, so pixels 663 to 702 are cleared whole; pixels up to 661 and from 704 on lie wholly
// outside it and keep their ink.
void TestBoardView::eraserPointClearsADot()
{
    auto view = makeView(Board);
    view->setBoardMode("board");
    view->applyDrawMessage("T900", pencilChunk(1, {{0.25, 0.5}, {0.75, 0.5}}));
    view->applyDrawMessage("T900", R"({"domain":"draw","command":"trail","domain_id":1,"user_id":900,)"
                                   R"("content":{"type":"eraser","color":6,"trail":[{"x":0.5,"y":0.5}]}})");
    for (int y : {368, 369}) {
        for (int x = 400; x <= 1000; ++x) {
            const int alpha = qAlpha(view->canvas().pixel(x, y));
            if (x >= 663 && x <= 702)
                QVERIFY2(alpha == 0, qPrintable(QStringLiteral("(%1, %2) not cleared").arg(x).arg(y)));
            else if (x <= 661 || x >= 704)
                QVERIFY2(alpha == 255, qPrintable(QStringLiteral("(%1, %2) cleared").arg(x).arg(y)));
        }
    }
}

void TestBoardView::latePageDoesNotPaintOverShownOne()
{
    auto view = makeView();
    view->setBoardMode("ppt");
    view->switchPage(1);
    view->switchPage(2);
    sent(SocketMsgType::GetShareContent);
    view->loadPage("ppt:1", page({trail(1, 0.2)}));
    QVERIFY(!anyInk(view->canvas(), view->rect()));
    QCOMPARE(view->pages().value(1).size(), 1);
    view->switchPage(1);
    QVERIFY(sent(SocketMsgType::GetShareContent).isEmpty());
    QVERIFY(view->canvas() == replay(view->size(), {trail(1, 0.2)}));
}

// A whole page is kept under the number its key names, whichever board kind the key is of, and
// drawn when that page shows; a courseware key that names no page (not exactly one ":") is drawn on
// the page shown and kept nowhere.
void TestBoardView::pagesOfOtherKeys_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("drawn");
    QTest::addColumn<QString>("pages"); // page:items after the load (a fresh board holds page 0)
    QTest::newRow("largeboard on the board") << "board" << 0 << "largeboard" << true << "0:1";
    QTest::newRow("board on the large board") << "largeboard" << 0 << "board" << true << "0:1";
    QTest::newRow("largeppt:2 on ppt page 2") << "ppt" << 2 << "largeppt:2" << true << "0:0 2:1";
    QTest::newRow("largeppt:3 on ppt page 2") << "ppt" << 2 << "largeppt:3" << false << "0:0 2:0 3:1";
    QTest::newRow("ppt:2 on largeppt page 2") << "largeppt" << 2 << "ppt:2" << true << "0:0 2:1";
    QTest::newRow("ppt:1:2 on ppt page 2") << "ppt" << 2 << "ppt:1:2" << true << "0:0 2:0";
    QTest::newRow("ppt on ppt page 2") << "ppt" << 2 << "ppt" << true << "0:0 2:0";
}

void TestBoardView::pagesOfOtherKeys()
{
    QFETCH(QString, mode);
    QFETCH(int, shown);
    QFETCH(QString, key);
    QFETCH(bool, drawn);
    QFETCH(QString, pages);
    auto view = makeView();
    view->setBoardMode(mode);
    view->switchPage(shown);
    view->loadPage(key, page({trail(1, 0.2)}));
    QCOMPARE(anyInk(view->canvas(), view->rect()), drawn);
    if (drawn)
        QVERIFY(view->canvas() == replay(view->size(), {trail(1, 0.2)}));
    QStringList held;
    for (auto it = view->pages().begin(); it != view->pages().end(); ++it)
        held.append(QStringLiteral("%1:%2").arg(it.key()).arg(it->size()));
    QCOMPARE(held.join(' '), pages);
}

void TestBoardView::pageFetchedAgainIsMatched()
{
    auto view = makeView();
    view->setBoardMode("board");
    const QString a = trail(1, 0.1), b = polygon({{0.5, 0.5}, {0.6, 0.5}, {0.6, 0.6}});
    view->loadPage("board", page({a, b, a}));
    view->loadPage("board", page({a, b, a}));
    QCOMPARE(itemsOf(*view, 0).size(), 3);

    // The server's copy holds the own stroke and a live item too, and one more.
    stroke(view.get(), {{100, 100}, {200, 200}, {300, 100}});
    view->applyDrawMessage("T900", trail(1, 0.7));
    QStringList server;
    for (const auto &item : itemsOf(*view, 0))
        server.append(item.second);
    const QString c = ellipse(QRectF(0.1, 0.6, 0.2, 0.2), "0", 5);
    view->loadPage("board", page(server + QStringList{c}));
    QCOMPARE(itemsOf(*view, 0).size(), server.size() + 1);

    // Undo and erase leave no copy behind.
    view->undoLastStroke(QString::number(OwnId));
    view->removeItemAt(QString(), QPointF(58, 52));
    view->undoLastStroke("T900");
    QVERIFY(view->canvas() == replay(view->size(), {a, a, c}));
}

void TestBoardView::drawingRights()
{
    auto view = makeView();
    view->setBoardMode("board");
    QSignalSpy pressed(view.get(), &BoardView::sigPressed);

    // A right-button drag draws and sends nothing, also after a left stroke has ended.
    stroke(view.get(), {{10, 10}, {50, 50}, {90, 10}}, Qt::RightButton);
    stroke(view.get(), {{10, 200}, {50, 250}});
    const QImage afterLeft = view->canvas();
    stroke(view.get(), {{500, 10}, {550, 50}, {590, 10}}, Qt::RightButton);
    QCOMPARE(sent(SocketMsgType::UpdateShareContent).size(), 2);
    QVERIFY(!anyInk(view->canvas(), QRect(0, 0, 100, 100)));
    QVERIFY(view->canvas() == afterLeft);

    // Without the pen nothing is drawn; losing the pen mid-stroke ends the stroke.
    mouse(view.get(), QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, QPoint(700, 300));
    view->setDrawEnabled(false);
    mouse(view.get(), QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, QPoint(750, 350));
    mouse(view.get(), QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, QPoint(750, 350));
    stroke(view.get(), {{700, 100}, {750, 150}, {800, 100}});
    view->setDrawEnabled(true);
    mouse(view.get(), QEvent::MouseMove, Qt::NoButton, Qt::RightButton, QPoint(800, 400));
    QVERIFY(!anyInk(view->canvas(), QRect(600, 50, 400, 400)));
    QCOMPARE(sent(SocketMsgType::UpdateShareContent).size(), 1); // the press before the pen went
    QCOMPARE(pressed.count(), 2);

    // The next stroke starts clean: its first chunk is its own press point alone.
    stroke(view.get(), {{100, 400}, {120, 420}});
    const QVector<SocketFrame> next = sent(SocketMsgType::UpdateShareContent);
    QCOMPARE(next.size(), 2);
    QCOMPARE(next.first().entryText(2), ownChunk(1, {{0.1, 0.8}}));
}

void TestBoardView::cursorLeavesNoOverride()
{
    auto view = makeView();
    QEvent enter(QEvent::Enter), leave(QEvent::Leave);
    QApplication::sendEvent(view.get(), &enter);
    QCOMPARE(view->cursor().shape(), Qt::BitmapCursor);
    QApplication::sendEvent(view.get(), &leave);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    view->setDrawEnabled(false);
    QApplication::sendEvent(view.get(), &enter);
    QCOMPARE(view->cursor().shape(), Qt::ArrowCursor);
    QApplication::sendEvent(view.get(), &leave);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void TestBoardView::strokesAndUndoReachAnotherStudent()
{
    // A second student in the room, whose window hands the board what arrives.
    SocketHandler other;
    QSignalSpy connected(&other, &SocketHandler::sigLoginSuccess);
    QSignalSpy created(&other, &SocketHandler::sigCreatConf);
    other.setIntervals(600000, 600000);
    other.setIdentity("room-1", "8");
    other.connectToServer("127.0.0.1", QString::number(m_service.messagePort()));
    QVERIFY(connected.wait(Wait) || !connected.isEmpty());
    other.sendLogin("8", "3", "Bob", QString(), "108", "tok");
    QVERIFY(created.wait(Wait) || !created.isEmpty());
    auto mine = makeView();
    auto theirs = makeView();
    mine->setBoardMode("board");
    theirs->setBoardMode("board");
    connect(&other, &SocketHandler::sigUpdateShareContent, theirs.get(),
            [&theirs](const QString &uid, const QString &key, const QString &, const QString &message) {
                if (key == QLatin1String("board"))
                    theirs->applyDrawMessage(uid, message);
            });
    connect(&other, &SocketHandler::sigReceiveMessage, theirs.get(), &BoardView::applyDrawCommand);

    QVector<QPoint> pixels;
    for (int i = 0; i <= 12; ++i)
        pixels.append(QPoint(100 + 40 * i, 100 + 20 * i));
    stroke(mine.get(), pixels);
    QTRY_COMPARE_WITH_TIMEOUT(theirs->pages().value(0).size(), 3, Wait);
    QCOMPARE(itemsOf(*theirs, 0), itemsOf(*mine, 0)); // the sender's user id owns them
    QStringList chunks;
    for (const auto &item : itemsOf(*mine, 0))
        chunks.append(item.second);
    QVERIFY(theirs->canvas() == replay(theirs->size(), chunks));

    // The window undoes its own stroke and tells the room.
    mine->undoLastStroke(QString::number(OwnId));
    SocketHandler::instance()->sendRoomMessage(QString(), R"({"domain":"draw","command":"undo"})", QString());
    QTRY_VERIFY_WITH_TIMEOUT(theirs->pages().value(0).isEmpty(), Wait);
    QVERIFY(!anyInk(theirs->canvas(), theirs->rect()));
    QVERIFY(!anyInk(mine->canvas(), mine->rect()));
    other.closeConnection();
}

QTEST_MAIN(TestBoardView)
#include "tst_boardview.moc"
