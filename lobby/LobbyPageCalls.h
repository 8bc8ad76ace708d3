#pragma once

#include <QJsonObject>
#include <QString>

// The scripts the client runs in its pages: calls on window.clientEventMap of the lobby page and
// of the classroom page views. Data goes into a script only as JSON that is also a safe JavaScript
// expression, so whatever a text holds (quotes, backslashes, "</script>", line or paragraph
// separators) the page receives it unchanged.
class LobbyPageCalls
{
public:
    static QString logout();
    // value: 0 free, 1 busy with a class entry or the device check, 2 clearing the cache.
    static QString isEnterClassroom(int value);
    static QString useAnimation(const QString &appVersion);
    static QString classOver(int classId, int lessonPoints);

    // The 1009 and 2001 objects, as the page receives them.
    static QJsonObject useAnimationObject(const QString &appVersion);
    static QJsonObject classOverObject(int classId, int lessonPoints);

    // Calls on the "clientEventMap" of a classroom page view, each with one text (the JSON that the
    // room passes) as a script string, which the page receives unchanged. A view that holds no
    // page with a "clientEventMap" (empty, or its page still loading) loses them silently.
    static QString getAnserResult(const QString &json);
    static QString getLotteryInfo(const QString &json);
    static QString getSeniorLotteryInfo(const QString &json);
    static QString studentAutoPlay(const QString &json);
    static QString getResponse(const QString &json);
    static QString getSendCommond();
    // The courseware player: show that page at that step.
    static QString jumpSlide(int pageNum, int stepNum);

    // A script string literal of the text, escaped like scriptJson.
    static QString scriptString(const QString &text);
    // Compact JSON (keys sorted) with U+2028, U+2029 and "</" escaped, fit to stand as an
    // expression inside a script, or inside an HTML script element.
    static QString scriptJson(const QJsonObject &object);
};
