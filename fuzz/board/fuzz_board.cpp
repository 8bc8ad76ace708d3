// Feeds arbitrary bytes to the whiteboard as a whole page and as one message, checks that the
// reader accepts exactly what Qt's JSON parser accepts, that every stored item holds only
// numbers a painter can take, and runs undo, the hit test and painting over what was read.
#include "board/BoardPage.h"
#include "board/BoardPageKey.h"
#include "board/BoardPainter.h"
#include "board/BoardPalette.h"
#include "board/DrawMessage.h"
#include "board/Msg.h"

#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void checkItem(const Msg &item)
{
    const DrawMessage &m = item.message();
    check(m.isItem());
    check(BoardPalette::contains(m.colour));
    check(m.points.size() <= DrawMessage::MaxPoints);
    for (const QPointF &p : m.points)
        check(DrawMessage::usableCoordinate(p.x()) && DrawMessage::usableCoordinate(p.y()));
    check(m.fontSize >= DrawMessage::MinFontSize && m.fontSize <= DrawMessage::MaxFontSize);
    check(std::isfinite(m.angle) && std::fabs(m.angle) < 360.0);
    check(std::abs(item.rect().x()) <= 100 * DrawMessage::MaxCoordinate);
    check(std::abs(item.rect().height()) <= 100 * DrawMessage::MaxCoordinate);
}

} // namespace

// Qt's JSON parser (the reference here) leaks on some duplicate names, fontconfig keeps memory
// for good and the offscreen platform leaves its screen at exit; none of it is the board's. A
// leak of an object the board allocates still shows.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libQt5Core.so\nleak:libfontconfig.so\nleak:libqoffscreen.so\nleak:QScreen::QScreen\n"
           "leak:QPlatformScreen::QPlatformScreen\nleak:QWindowSystemInterface::handleScreenAdded\n";
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The board logs every bad value it drops; here that is all of them.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    static QGuiApplication app(*argc, *argv);
    // The font system fills its caches at the first text of each size: do that here, not
    // inside a run that checks for leaks.
    QImage canvas(48, 32, QImage::Format_ARGB32_Premultiplied);
    BoardPainter painter(&canvas, 0.0035, 0.03);
    for (int size = DrawMessage::MinFontSize; size <= DrawMessage::MaxFontSize; ++size)
        painter.drawTextItem(QStringLiteral("A"), QPointF(0.1, 0.1), size, Qt::black);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte picks the point of the hit test and the owner that undoes.
    const uint8_t pick = data[0];
    const QByteArray text(reinterpret_cast<const char *>(data + 1), int(size - 1));

    // Accepted exactly when Qt's parser accepts the same text.
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    const bool qtObject = error.error == QJsonParseError::NoError && doc.isObject();
    const bool qtArray = error.error == QJsonParseError::NoError && doc.isArray();
    const DrawMessage single = DrawMessage::parse(text);
    check(single.json == qtObject);
    QVector<QByteArray> elements;
    check(BoardPage::readPageText(text, &elements) == qtArray);
    if (qtArray)
        check(elements.size() == doc.array().size());

    BoardPage page;
    if (single.isItem())
        page.append(Msg::fromMessage(QStringLiteral("1"), text, single));
    for (const QByteArray &element : qAsConst(elements)) {
        const DrawMessage m = DrawMessage::parse(element);
        if (m.isItem())
            page.append(Msg::fromMessage(QString::number(m.userId % 3), element, m));
    }
    for (const Msg &item : page.items())
        checkItem(item);

    QImage canvas(48, 32, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        BoardPainter painter(&canvas, 0.0035, 0.03);
        for (const Msg &item : page.items()) {
            // Texts are drawn with one fixed letter: fontconfig keeps memory for good for
            // every fallback font a new character looks up, which would read as a leak.
            DrawMessage m = item.message();
            m.text = QStringLiteral("A");
            painter.drawItem(m);
        }
    }

    const int before = page.size();
    const int undone = page.removeLastItemOf(QString::number(pick % 3));
    check(undone >= 0 && page.size() == before - undone);
    const bool hit = page.checkCollide(QPointF(pick % 16 * 8 - 20, pick / 16 * 8 - 20));
    check(page.size() == before - undone - (hit ? 1 : 0));

    int number = 0;
    if (text.size() < 64)
        BoardPageKey::pageOfKey(QString::fromUtf8(text), &number);
    return 0;
}
