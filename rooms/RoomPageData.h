#pragma once

#include "app/ClassData.h"

#include <QJsonObject>
#include <QString>
#include <QVector>

#include <optional>

// What the classroom windows hand their local pages (game box, lottery, answer statistics,
// courseware player) and read back from them. No widgets: the windows load the pages, run the
// calls of LobbyPageCalls with these texts and act on what the readers give.
class RoomPageData
{
public:
    // Pages of the unpacked web application, with their fragments.
    static const QString GamePage;
    static const QString LotteryPage;
    static const QString AnswerStatisticsPage;

    // The file URL of a page of the web application (QUrl::fromLocalFile of the file, then the
    // page's fragment as it stands), as WebViewWidget::loadUrl takes it.
    static QString pageUrl(const QString &page);

    // {"users": [{"id": user_id, "avatar": 0, "name": user_name}, ...], "mode": 6, "type": type,
    // "role": 1}, one user per roster entry in roster order.
    // The seat rooms give their "mode" and each roster entry's head picture (0 where the list is
    // short).
    static QJsonObject lotteryInfo(const QVector<RoomUser> &roster, int type, int mode = 6,
                                   const QVector<int> &avatars = {});

    // The game box reported the student's result: the "game"/"submit" room message that carries
    // it, with "userName" and "userId" set to the student's own. When the page sent no JSON
    // object: nothing (logged), or with emptyForUnreadable an empty object in its place (logged).
    static std::optional<QString> gameResultMessage(const QString &pageData, int ownUserId,
                                                    const QString &ownName, bool emptyForUnreadable = false);
    // Whether the courseware player reports {"isLoaded": true}.
    static bool isLoadedReport(const QString &pageData);
    // Whether the answer-statistics page asks to be closed ({"event_id": 2001}).
    static bool closesAnswerPage(const QString &pageData);
};
