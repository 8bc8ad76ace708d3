// The whiteboard's canvas after strokes, undos, erasing, clears, page switches and resizes must
// be exactly what drawing the shown page from scratch gives, whichever part the view redrew.
#include "app/HttpInterFace.h"
#include "board/BoardPainter.h"
#include "board/BoardView.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <QtTest>

#include <memory>

namespace {

constexpr int OwnId = 7;
constexpr int TeacherId = 900;
const QString Undo = QStringLiteral(R"({"domain":"draw","command":"undo"})");

// The view on screen with courseware page 1 shown, as the window's overlay board.
void showCoursewarePage(BoardView *view, const QSize &size)
{
    view->setAttribute(Qt::WA_DontShowOnScreen);
    view->resize(size);
    view->show();
    view->setBoardMode("ppt");
    view->switchPage(1);
}

// The shown page drawn from scratch on a blank canvas of the view's size.
QImage fullRedraw(const BoardView &view)
{
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    BoardPainter painter(&image, BoardView::DefaultPencilWidth, BoardView::DefaultEraserWidth);
    // The page by value, held for the loop: items() refers into it.
    const BoardPage page = view.pages().value(view.currentPage());
    for (const Msg &item : page.items())
        painter.drawItem(item.message());
    return image;
}

int pixelsApart(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return -1;
    int apart = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x)
            apart += a.pixel(x, y) != b.pixel(x, y);
    }
    return apart;
}

QJsonArray walk(QRandomGenerator &rng, QPointF *at, int points)
{
    QJsonArray trail;
    for (int p = 0; p < points; ++p) {
        *at += QPointF(rng.bounded(0.08) - 0.04, rng.bounded(0.08) - 0.04);
        trail.append(QJsonObject{{"x", at->x()}, {"y", at->y()}});
    }
    return trail;
}

QString text(const QJsonObject &o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// One stroke of `chunks` chunks around the middle of the board, so that strokes overlap.
QStringList strokeMessages(QRandomGenerator &rng, int userId, int chunks, bool eraser)
{
    QStringList messages;
    QPointF at(0.35 + rng.bounded(0.3), 0.35 + rng.bounded(0.3));
    for (int c = 0; c < chunks; ++c) {
        const int points = c == 0 && rng.bounded(4) == 0 ? 1 : 2 + rng.bounded(11);
        messages << text({{"domain", "draw"},
                          {"command", "trail"},
                          {"domain_id", c == 0 ? 1 : 2},
                          {"user_id", userId},
                          {"content", QJsonObject{{"trail", walk(rng, &at, points)},
                                                  {"color", int(rng.bounded(6))},
                                                  {"type", eraser ? "eraser" : "pencil"}}}});
    }
    return messages;
}

QString shapeMessage(QRandomGenerator &rng, int userId, QChar shape)
{
    const double x = 0.3 + rng.bounded(0.3);
    const double y = 0.3 + rng.bounded(0.3);
    QJsonObject content{{"color", int(rng.bounded(6))}};
    QString command;
    if (shape == 'p') {
        command = "polygon";
        content.insert("trail",
                       QJsonArray{QJsonObject{{"x", x}, {"y", y}}, QJsonObject{{"x", x + 0.2}, {"y", y}},
                                  QJsonObject{{"x", x + 0.1}, {"y", y + 0.25}}});
    } else if (shape == 'e') {
        command = "ellipse";
        content.insert("rectX", x);
        content.insert("rectY", y);
        content.insert("rectWidth", 0.3);
        content.insert("rectHeight", 0.1);
        content.insert("angle", 35);
    } else {
        command = "text";
        content.insert("text", "Wq");
        content.insert("x", x);
        content.insert("y", y);
        content.insert("fontsize", 40);
    }
    return text({{"domain", "draw"}, {"command", command}, {"user_id", userId}, {"content", content}});
}

int idOf(const QString &owner)
{
    return owner == "T" ? TeacherId : owner.toInt();
}

// The sender's uid text: the teacher's live items and undos come as "T900".
QString uidOf(const QString &owner)
{
    return owner == "T" ? QStringLiteral("T%1").arg(TeacherId) : owner;
}

} // namespace

class TestBoardRepaint : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void matchesFullRedraw_data();
    void matchesFullRedraw();
    void longMixedSequence();
};

void TestBoardRepaint::initTestCase()
{
    HttpInterFace::instance()->user_id = OwnId;
    HttpInterFace::instance()->teacher.user_id = TeacherId;
}

void TestBoardRepaint::matchesFullRedraw_data()
{
    // Steps, separated by spaces:
    //   <owner>+<n>   a live stroke of n chunks from that owner (T is the teacher)
    //   <owner>*<n>   the same with the eraser
    //   <owner>p/e/x  a live polygon, ellipse or text
    //   u<owner>      that owner's undo, as a room message
    //   l<n>          a page of n teacher chunks (one stroke) loaded for the shown page
    //   d<x>,<y>      the teacher erases the shape under the point (hundredths)
    //   m             the student draws a stroke with the mouse
    //   c             the shown page cleared
    //   s<n>          courseware page n shown
    //   r<w>x<h>      the view resized
    QTest::addColumn<QString>("steps");
    QTest::newRow("undo of the newest stroke over older ones") << "T+3 8+2 T+2 8+1 uT uT";
    QTest::newRow("undo of a stroke that others drew over") << "T+4 8+3 9+2 uT";
    QTest::newRow("undo is per owner") << "8+2 T+2 8+1 9+1 u8 u8 u9 uT";
    QTest::newRow("undo on an empty page") << "uT u8 T+1 uT uT";
    QTest::newRow("undo of an owner with nothing on the page") << "T+2 u8";
    QTest::newRow("undo after a resize") << "T+3 8+2 r700x300 uT u8 r300x500 T+2 uT";
    QTest::newRow("undo of an eraser stroke brings the ink back") << "T+4 8*1 T+1 u8 uT";
    QTest::newRow("undo of ink under an eraser stroke") << "T+4 8*2 uT";
    QTest::newRow("shapes and text undone one by one") << "Tp 8+2 Te Tx T+2 uT uT uT uT u8";
    QTest::newRow("text over a stroke that goes") << "T+3 8x uT";
    QTest::newRow("page switches keep each page apart") << "T+2 s2 8+2 T+1 s1 uT s2 u8 uT";
    QTest::newRow("clear then undo") << "T+2 8+1 c uT 8+2 u8";
    QTest::newRow("loaded page then live strokes") << "l4 8+2 uT u8 uT";
    QTest::newRow("erasing a shape") << "Tp Te T+2 8+1 d45,45 d10,10 uT";
    QTest::newRow("own mouse stroke, then the teacher's undo") << "T+2 m T+1 uT uT";
    QTest::newRow("own mouse stroke undone") << "T+2 m u7";
}

void TestBoardRepaint::matchesFullRedraw()
{
    QFETCH(QString, steps);
    BoardView view;
    showCoursewarePage(&view, QSize(600, 400));
    QRandomGenerator rng(5);
    // The mouse draws segments rather than chunks: until the page is drawn again the canvas
    // differs a little from a redraw, as it always has.
    bool mouseInk = false;

    for (const QString &step : steps.split(' ')) {
        const QChar kind = step.at(0);
        const QString owner = step.left(1);
        if (step.size() > 1 && (step.at(1) == '+' || step.at(1) == '*')) {
            for (const QString &m : strokeMessages(rng, idOf(owner), step.mid(2).toInt(), step.at(1) == '*'))
                view.applyDrawMessage(uidOf(owner), m);
        } else if (step.size() == 2 && QStringLiteral("pex").contains(step.at(1))) {
            view.applyDrawMessage(uidOf(owner), shapeMessage(rng, idOf(owner), step.at(1)));
        } else if (kind == 'u') {
            view.applyDrawCommand(uidOf(step.mid(1)), Undo);
            mouseInk = false;
        } else if (kind == 'l') {
            const QStringList chunks = strokeMessages(rng, TeacherId, step.mid(1).toInt(), false);
            view.loadPage(
                QStringLiteral("ppt:%1").arg(view.currentPage()),
                QString::fromUtf8(
                    QJsonDocument(QJsonArray::fromStringList(chunks)).toJson(QJsonDocument::Compact)));
        } else if (kind == 'd') {
            view.removeItemAt("7", QPointF(step.mid(1).section(',', 0, 0).toDouble(),
                                           step.mid(1).section(',', 1).toDouble()));
            mouseInk = false;
        } else if (kind == 'm') {
            view.setDrawEnabled(true);
            const QPoint from(250, 180);
            auto send = [&view](QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, QPoint at) {
                QMouseEvent event(type, at, view.mapToGlobal(at), button, held, Qt::NoModifier);
                QApplication::sendEvent(&view, &event);
            };
            send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, from);
            for (int i = 1; i < 20; ++i)
                send(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, from + QPoint(7 * i, (i % 5) * 6));
            send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, from + QPoint(140, 0));
            mouseInk = true;
        } else if (kind == 'c') {
            view.clearCurrentPage();
            mouseInk = false;
        } else if (kind == 's') {
            view.switchPage(step.mid(1).toInt());
            mouseInk = false;
        } else if (kind == 'r') {
            view.resize(step.mid(1).section('x', 0, 0).toInt(), step.mid(1).section('x', 1).toInt());
            mouseInk = false;
        } else {
            QFAIL(qPrintable("unknown step " + step));
        }
        if (!mouseInk) {
            const int apart = pixelsApart(view.canvas(), fullRedraw(view));
            QVERIFY2(apart == 0,
                     qPrintable(QStringLiteral("after %1: %2 pixels apart").arg(step).arg(apart)));
        }
    }
}

// Many strokes of three owners on two pages with undos in between, checked after every step.
void TestBoardRepaint::longMixedSequence()
{
    BoardView view;
    showCoursewarePage(&view, QSize(500, 350));
    QRandomGenerator rng(17);
    const QStringList owners{"T", "8", "9"};
    int undos = 0;
    for (int step = 0; step < 300; ++step) {
        const int roll = int(rng.bounded(100));
        const QString owner = owners.at(int(rng.bounded(3)));
        if (roll < 55) {
            for (const QString &m : strokeMessages(rng, idOf(owner), 1 + int(rng.bounded(4)), roll < 5))
                view.applyDrawMessage(uidOf(owner), m);
        } else if (roll < 60) {
            view.applyDrawMessage(uidOf(owner),
                                  shapeMessage(rng, idOf(owner), QStringLiteral("pe").at(roll % 2)));
        } else if (roll < 92) {
            view.applyDrawCommand(uidOf(owner), Undo);
            ++undos;
        } else if (roll < 96) {
            view.switchPage(view.currentPage() == 1 ? 2 : 1);
        } else if (roll < 98) {
            view.resize(400 + int(rng.bounded(300)), 300 + int(rng.bounded(200)));
        } else {
            view.clearCurrentPage();
        }
        const int apart = pixelsApart(view.canvas(), fullRedraw(view));
        QVERIFY2(apart == 0, qPrintable(QStringLiteral("step %1: %2 pixels apart").arg(step).arg(apart)));
    }
    QVERIFY(undos > 50);
}

QTEST_MAIN(TestBoardRepaint)
#include "tst_boardrepaint.moc"
