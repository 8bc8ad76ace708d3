// Feeds arbitrary text to the room message readers the classroom windows use, and to the readers
// of what their pages send back, and checks that every value they hand on is in its range.
#include "app/CoursewareFolder.h"
#include "app/LocalWebApp.h"
#include "rooms/AnswerRecord.h"
#include "rooms/RoomDispatch.h"
#include "rooms/RoomMessage.h"
#include "rooms/RoomPageData.h"

#include <QDir>
#include <QJsonDocument>
#include <QSize>

#include <cmath>
#include <cstdint>
#include <cstdlib>

// The folders of the web application, fixed here: the readers only join names to them.
QString LocalWebApp::configDir()
{
    return QStringLiteral("/config/quillory");
}

QString LocalWebApp::distDir()
{
    return QStringLiteral("/config/quillory/dist");
}

namespace {

// Aborts in every build type, where an assert would vanish with NDEBUG; the abort is what makes
// the fuzzer report and keep the input.
void check(bool condition)
{
    if (!condition)
        std::abort();
}

void ignoreLog(QtMsgType, const QMessageLogContext &, const QString &) {}

const char *const Keys[] = {
    "uid",           "mode",       "left",         "top",          "x",          "y",           "award_index",
    "iCurrentCount", "ratio",      "score",        "lottery_data", "timer_data", "optioncount", "rightanswer",
    "docId",         "page_num",   "step_num",     "game_data",    "userId",     "icon",        "time",
    "userName",      "userAnswer", "iCurrentIndex"};

// Reads each name as every type, whatever type the message gave it, so a text meets the number
// readers and a number the object reader. Calls without a check are here to show crashes and
// sanitizer reports.
void readEveryKey(const RoomMessage &message)
{
    for (const char *name : Keys) {
        const QString key = QString::fromLatin1(name);
        message.intValue(key);
        const qint64 id = message.idValue(key);
        // The range runs from the lowest signed to the highest unsigned 32-bit value, so an id may
        // come in either form, but nothing wider may be handed on.
        check(id >= -2147483648LL && id <= 4294967295LL);
        check(std::isfinite(message.numberValue(key)));
        message.textValue(key);
        message.textIntValue(key);
        message.textDoubleValue(key);
        message.objectValue(key);
    }
}

void checkDomainValues(const RoomMessage &message)
{
    // The boards are empty, ordinary, partly negative and as large as an int allows. The far edge
    // counts as inside, so x may be 901 on the second board; a negative side leaves only 0, so the
    // third allows x = 0 and y from 0 to 3.
    for (const QSize board : {QSize(0, 0), QSize(901, 601), QSize(-5, 3), QSize(2147483647, 2147483647)}) {
        if (const auto point = message.boardPoint(board.width(), board.height())) {
            check(point->x() >= 0 && point->x() <= qMax(0, board.width()));
            check(point->y() >= 0 && point->y() <= qMax(0, board.height()));
        }
    }
    // An empty optional is a valid answer for a message without such a value; the ranges below
    // bind only a value that was handed on.
    if (const auto kind = message.awardKind())
        check(*kind >= 0 && *kind <= 6);
    if (const auto face = message.diceFace())
        check(*face >= 0 && *face <= 5);
    if (const auto point = message.drawRemovePoint())
        check(std::isfinite(point->x()) && std::isfinite(point->y()));
    if (const auto shares = message.pkShares(message.textValue(QStringLiteral("ratio")))) {
        for (const int share : {shares->first, shares->second}) {
            check(share >= 0 && share <= 20);
            // The widest bar is there for the arithmetic: 20 * 2147483647 does not fit in an int,
            // so a 32-bit product would show here as a width outside the bar.
            for (const int bar : {0, 400, 2147483647}) {
                const int width = RoomMessage::pkPartWidth(share, bar);
                check(width >= 0 && width <= bar);
            }
        }
    }
    message.splitPair(message.textValue(QStringLiteral("score")));
    message.lotteryType();
    message.lotteryDraw();
}

// Takes both forms of the input: the record comes from the parsed content, while the submit reader
// gets the whole raw text with the domain of the message.
void checkAnswers(const RoomMessage &message, const QString &text)
{
    const AnswerRecord record = AnswerRecord::fromContent(message.content);
    // What the statistics page receives reads back as what was built.
    const QJsonObject results = AnswerRecord::resultsForUpdate({record, record}, message.command, 7);
    // The comparison goes through real JSON text, so a value that JSON cannot carry, such as a
    // number that is not finite, would come back changed and fail. The list holds the same record
    // twice, which also covers repeated entries.
    const QByteArray json = QJsonDocument(results).toJson(QJsonDocument::Compact);
    check(QJsonDocument::fromJson(json).object() == results);
    AnswerRecord::fromSubmitMessage(text, message.domain);
}

void checkFolderName(const QString &name)
{
    // A refused name must give an empty path too, so that a caller who skips isSafeName still gets
    // no folder. The checks further down hold for accepted names alone.
    if (!CoursewareFolder::isSafeName(name)) {
        check(CoursewareFolder::path(name).isEmpty());
        return;
    }
    // One folder directly under "PPT", whatever the name holds.
    const QString ppt = LocalWebApp::configDir() + QStringLiteral("/PPT");
    // cleanPath resolves the dots before the comparison: "/config/quillory/PPT/../x" becomes
    // "/config/quillory/x" and fails the prefix check. The search for another slash starts behind
    // the one after "PPT", so "a/b" would fail as a nested folder.
    const QString folder = QDir::cleanPath(CoursewareFolder::path(name));
    check(folder.startsWith(ppt + QLatin1Char('/')));
    check(folder.indexOf(QLatin1Char('/'), ppt.size() + 1) < 0);
    // Reading the URL back as a local file shows whether characters with a meaning in URLs, such
    // as # or %, survived in the name.
    check(CoursewareFolder::playerUrl(name).toLocalFile() ==
          CoursewareFolder::path(name) + "/playIndex.html");
}

void checkPageTexts(const QString &text)
{
    // The user id and name must be the ones passed in, even when the text from the page holds
    // others.
    if (const auto sent = RoomPageData::gameResultMessage(text, 1001, QStringLiteral("Ann"))) {
        const QJsonObject message = QJsonDocument::fromJson(sent->toUtf8()).object();
        const QJsonObject gameData = message.value("content").toObject().value("game_data").toObject();
        check(message.value("domain").toString() == QLatin1String("game"));
        check(gameData.value("userId").toInt() == 1001);
        check(gameData.value("userName").toString() == QLatin1String("Ann"));
    }
    RoomPageData::isLoadedReport(text);
    RoomPageData::closesAnswerPage(text);
}

// A table of the rooms' shapes: rows for any command, rows of named commands with and without a
// fallback, needs on rows and on commands. A handler runs only when its needs hold, at most one
// runs, and dispatch says whether one did.
void checkDispatch(const RoomMessage &message)
{
    int ran = 0;
    // Makes a handler that checks the needs of its own row when it runs. It holds a reference to
    // ran, so the table must not outlive this function.
    const auto handler = [&ran](int needs) {
        return [&ran, needs](const RoomMessage &m) {
            // Reads as an implication: a handler without this need passes whether or not the
            // message has a command.
            check(!(needs & RoomDispatch::NeedsCommand) || m.hasCommand);
            check(!(needs & RoomDispatch::NeedsContent) || m.hasContent);
            ++ran;
        };
    };
    using D = RoomDispatch;
    RoomDispatch table;
    // The start command of "video_move" has an empty handler and so cannot raise the count itself.
    // The stop command of "dice" adds a need of its own to that of its row.
    table.add(QVector<D::Domain>{
        D::domain(QStringLiteral("video"), handler(D::NeedsContent), D::NeedsContent),
        D::domain(QStringLiteral("class"), handler(D::NoNeed)),
        D::commands(QStringLiteral("timer"), {{QStringLiteral("open"), handler(D::NeedsCommand)}},
                    D::NeedsCommand, handler(D::NeedsCommand)),
        D::commands(QStringLiteral("video_move"), {{QStringLiteral("start"), D::Handler()}}, D::NeedsContent,
                    handler(D::NeedsContent)),
        D::commands(QStringLiteral("dice"),
                    {{QStringLiteral("open"), handler(D::NeedsCommand)},
                     {QStringLiteral("stop"), handler(D::NeedsCommand | D::NeedsContent), D::NeedsContent}},
                    D::NeedsCommand),
        // A second row of a domain is never reached.
        D::domain(QStringLiteral("class"), [](const RoomMessage &) { check(false); }),
    });
    check(table.dispatch(message) == (ran == 1));
    // Two handlers answering one message would leave the count at 2.
    check(ran <= 1);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(ignoreLog);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    // Bytes that are not valid UTF-8 turn into replacement characters here, so the message parser
    // below gets the raw bytes instead. The text readers need no parsed message and run first, for
    // input of any kind.
    const QString text = QString::fromUtf8(bytes);
    checkPageTexts(text);
    checkFolderName(text);
    const std::optional<RoomMessage> message = RoomMessage::parse(bytes);
    if (!message)
        return 0;
    readEveryKey(*message);
    checkDomainValues(*message);
    checkAnswers(*message, text);
    checkDispatch(*message);
    // A name taken from a parsed message has its JSON escapes resolved, so it can hold characters
    // that the raw text only spells out.
    checkFolderName(message->textValue(QStringLiteral("docId")));
    return 0;
}
