#pragma once

#include "lobby/ZorvanelWebAppHandler.h"
#include "platform/web/WebBrowser.h"

#include <QElapsedTimer>
#include <QTest>
#include <QVariant>
#include <QWebEnginePage>

#include <memory>

// Runs a script in a page and waits (up to 10 s) for its value; an invalid value when there is no
// page or no answer.
inline QVariant evalInWebPage(QWebEnginePage *page, const QString &script)
{
    if (!page)
        return QVariant();
    auto done = std::make_shared<bool>(false);
    auto result = std::make_shared<QVariant>();
    page->runJavaScript(script, [done, result](const QVariant &value) {
        *result = value;
        *done = true;
    });
    QElapsedTimer timer;
    timer.start();
    while (!*done && timer.elapsed() < 10000)
        QTest::qWait(20);
    return *result;
}

// The same in the lobby page.
inline QVariant evalInLobbyPage(const QString &script)
{
    ZorvanelWebAppHandler *handler = ZorvanelWebAppHandler::instance();
    if (!handler || !handler->lobbyBrowser())
        return QVariant();
    return evalInWebPage(handler->lobbyBrowser()->page(), script);
}

// Logs the student in as the lobby page's form does: the account, the password, the login button.
inline void logInLobbyPage()
{
    evalInLobbyPage("document.getElementById('account').value = 'student';"
                    "document.getElementById('password').value = 'pw';"
                    "document.getElementById('loginButton').click(); true");
}

// The same, when the lobby page shows its login form rather than the class list.
inline void logInLobbyPageIfNeeded()
{
    if (evalInLobbyPage("document.getElementById('classes').classList.contains('hidden')").toBool())
        logInLobbyPage();
}
