#pragma once

#include "../dispatch/PageScript.h"
#include "../pages/OutTestNotice.h"
#include "lobby/pages/OutTestWidget.h"
#include "platform/web/WebBrowser.h"
#include "tools/localservice/MessageServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QStringList>
#include <QTest>

// Hands in the out-of-class test as the student does, in the test window's own page: waits (up to
// 30 s) for the page's test form, writes the answer and presses its submit button. False when the
// window has no page or its form did not show.
inline bool handInTestPage(OutTestWidget *window, const QString &answer)
{
    QPointer<OutTestWidget> guard = window;
    if (!window || !window->browser() || !window->browser()->page())
        return false;
    QWebEnginePage *page = window->browser()->page();
    const bool shown = QTest::qWaitFor(
        [&] {
            return guard &&
                   evaluate(page, QStringLiteral("(function(){var t=document.getElementById('test');"
                                                 "return !!t && !t.classList.contains('hidden');})()"))
                       .toBool();
        },
        30000);
    if (!shown)
        return false;
    // The answer as a script string.
    const QString quoted =
        QString::fromUtf8(QJsonDocument(QJsonArray{answer}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
    evaluate(page, QStringLiteral("document.getElementById('testAnswer').value = %1;"
                                  "document.getElementById('testSubmit').click(); true")
                       .arg(quoted));
    return true;
}

// The out-of-class test answers the message server has received so far.
inline QStringList testAnswersReceived(const MessageServer &server)
{
    QStringList answers;
    for (const SocketFrame &frame : server.receivedOfType(SocketMsgType::SendRoomMessage)) {
        if (frame.entryText(0).contains(QLatin1String("\"domain\":\"out_test\"")))
            answers << frame.entryText(0);
    }
    return answers;
}
