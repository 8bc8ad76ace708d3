#pragma once

#include "lobby/ZorvanelWebAppHandler.h"
#include "platform/web/WebBrowser.h"

#include <QElapsedTimer>
#include <QTest>
#include <QVariant>
#include <QWebEnginePage>

#include <memory>

// Runs a script in the lobby page and waits (up to 10 s) for its value; an invalid value when
// there is no page or no answer.
inline QVariant evalInLobbyPage(const QString &script)
{
    ZorvanelWebAppHandler *handler = ZorvanelWebAppHandler::instance();
    if (!handler || !handler->lobbyBrowser() || !handler->lobbyBrowser()->page())
        return QVariant();
    auto done = std::make_shared<bool>(false);
    auto result = std::make_shared<QVariant>();
    handler->lobbyBrowser()->page()->runJavaScript(script, [done, result](const QVariant &value) {
        *result = value;
        *done = true;
    });
    QElapsedTimer timer;
    timer.start();
    while (!*done && timer.elapsed() < 10000)
        QTest::qWait(20);
    return *result;
}
