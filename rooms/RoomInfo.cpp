/*
 * Parses the text of a room-info object into a RoomInfo. The page is settled first, because the
 * courseware fields are read only for a courseware page; rest, ratio and score are read for
 * whatever page is shown.
 */
#include "rooms/RoomInfo.h"

#include "platform/system/LogText.h"
#include "rooms/ShareObjectReader.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>

std::optional<RoomInfo> RoomInfo::read(const QString &text, ShareKeyRouter::Delivery delivery,
                                       const Words &words)
{
    QByteArray bytes = text.toUtf8();
    // Must happen before parsing. Replaced bytes are not scanned again, so four backslashes become
    // two, not one.
    if (delivery == ShareKeyRouter::Delivery::Fetched)
        bytes.replace("\\\\", "\\");
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || document.isNull()) {
        qWarning().noquote() << "room info: not JSON (" << error.errorString() << "):" << LogText::of(text);
        return std::nullopt;
    }
    RoomInfo info;
    if (!document.isObject())
        return info;
    info.isObject = true;
    const QJsonObject object = document.object();

    const QJsonValue page = object.value(QLatin1String("currentpage"));
    if (!page.isUndefined()) {
        const QString name = page.toString();
        // The board key is tested first and wins over a name that also holds the courseware word.
        // An empty word is ruled out because every text contains it, which would make each other
        // page courseware.
        if (name == words.boardKey)
            info.page = Page::Board;
        else if (!words.coursewareWord.isEmpty() && name.contains(words.coursewareWord))
            info.page = Page::Courseware;
        else
            info.page = Page::Other;
    }
    const QJsonValue content = object.value(QLatin1String("content"));
    if (info.page == Page::Courseware && content.isObject()) {
        const QJsonObject courseware = content.toObject();
        info.hasContent = true;
        info.docId = courseware.value(QLatin1String("docId")).toString();
        info.pageNum = ShareObjectReader::intOf(courseware.value(QLatin1String("page_num")));
        info.pageCount = ShareObjectReader::intOf(courseware.value(QLatin1String("page_count")));
        info.stepNum = ShareObjectReader::intOf(courseware.value(QLatin1String("step_num")));
        info.stepCount = ShareObjectReader::intOf(courseware.value(QLatin1String("step_count")));
    }
    const QJsonValue rest = object.value(QLatin1String("rest"));
    // Only a missing key leaves the optional empty; a JSON null is present and reads as false.
    if (!rest.isUndefined())
        info.rest = rest.toBool();
    const QJsonValue ratio = object.value(QLatin1String("ratio"));
    if (!ratio.isUndefined())
        info.ratio = ratio.toString();
    const QJsonValue score = object.value(QLatin1String("score"));
    if (!score.isUndefined())
        info.score = score.toString();
    return info;
}
