/*
 * Turns page names into file URLs, builds the JSON that the lottery page receives and reads the
 * JSON texts that pages report back. The readers share one parsing step, pageObject, so text that
 * is no JSON object reaches them as nothing, and each decides what that means: a dropped or empty
 * game result, or a plain false. No state is kept between calls.
 */
#include "rooms/RoomPageData.h"

#include "app/LocalWebApp.h"
#include "platform/system/LogText.h"
#include "rooms/RoomMessage.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>
#include <QtDebug>

const QString RoomPageData::GamePage = QStringLiteral("game/clientGameBox/student.html");
const QString RoomPageData::LotteryPage = QStringLiteral("lottery/index.html");
const QString RoomPageData::AnswerStatisticsPage = QStringLiteral("lottery/index.html#/answerStatistics");

namespace {

// The page's text as a JSON object; nothing when it is none.
std::optional<QJsonObject> pageObject(const QString &pageData)
{
    const QJsonDocument document = QJsonDocument::fromJson(pageData.toUtf8());
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

} // namespace

QString RoomPageData::pageUrl(const QString &page)
{
    // The fragment is split off first because fromLocalFile takes its argument as a plain path and
    // would escape the "#". For "lottery/index.html#/answerStatistics" the file part is
    // "lottery/index.html", and "#/answerStatistics" is appended to its URL unchanged.
    const int hash = page.indexOf(QLatin1Char('#'));
    const QString file = hash < 0 ? page : page.left(hash);
    const QString url = QUrl::fromLocalFile(QDir(LocalWebApp::distDir()).filePath(file)).toString();
    return hash < 0 ? url : url + page.mid(hash);
}

QJsonObject RoomPageData::lotteryInfo(const QVector<RoomUser> &roster, int type, int mode,
                                      const QVector<int> &avatars)
{
    QJsonArray users;
    // The index pairs a member with a picture, so avatars must be in roster order.
    for (int i = 0; i < roster.size(); ++i)
        users.append(QJsonObject{{QStringLiteral("id"), roster.at(i).user_id},
                                 {QStringLiteral("avatar"), avatars.value(i, 0)},
                                 {QStringLiteral("name"), roster.at(i).user_name}});
    return QJsonObject{{QStringLiteral("users"), users},
                       {QStringLiteral("mode"), mode},
                       {QStringLiteral("type"), type},
                       {QStringLiteral("role"), 1}};
}

std::optional<QString> RoomPageData::gameResultMessage(const QString &pageData, int ownUserId,
                                                       const QString &ownName, bool emptyForUnreadable)
{
    std::optional<QJsonObject> result = pageObject(pageData);
    if (!result && emptyForUnreadable) {
        qWarning().noquote() << "game box: result is no JSON object; an empty one sent:"
                             << LogText::of(pageData);
        result = QJsonObject();
    } else if (!result) {
        qWarning().noquote() << "game box: result is no JSON object; nothing sent:" << LogText::of(pageData);
        return std::nullopt;
    }
    // insert replaces a value already under the key, so a "userName" or "userId" written by the
    // page does not reach the room.
    result->insert(QStringLiteral("userName"), ownName);
    result->insert(QStringLiteral("userId"), ownUserId);
    const QJsonObject message{
        {QStringLiteral("domain"), QStringLiteral("game")},
        {QStringLiteral("command"), QStringLiteral("submit")},
        {QStringLiteral("content"), QJsonObject{{QStringLiteral("game_data"), *result}}}};
    return QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
}

bool RoomPageData::isLoadedReport(const QString &pageData)
{
    const std::optional<QJsonObject> report = pageObject(pageData);
    // Compares with a JSON true: a missing key, the number 1 or the text "true" does not count as
    // loaded.
    return report && report->value(QLatin1String("isLoaded")) == QJsonValue(true);
}

bool RoomPageData::closesAnswerPage(const QString &pageData)
{
    const std::optional<QJsonObject> event = pageObject(pageData);
    // The id must be a JSON number: the text "2001" reads as 0 through intOf and leaves the page
    // open.
    return event && event->contains(QLatin1String("event_id")) &&
           RoomMessage::intOf(*event, QStringLiteral("event_id")) == 2001;
}
