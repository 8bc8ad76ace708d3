#pragma once

#include "tests/TestWait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWebEnginePage>
#include <QtTest>

#include <memory>
#include <optional>

// Runs the code in a page and waits for its value.
inline QVariant evaluate(QWebEnginePage *page, const QString &code)
{
    auto result = std::make_shared<std::optional<QVariant>>();
    page->runJavaScript(code, [result](const QVariant &value) { *result = value; });
    (void)QTest::qWaitFor([&result] { return result->has_value(); }, TestWait);
    return result->value_or(QVariant());
}

// What a page of the web application recorded of the client's calls: {"name", "args"} in order
// (empty on a page that records nothing).
inline QJsonArray recordedCalls(QWebEnginePage *page)
{
    return QJsonDocument::fromJson(
               evaluate(page, QStringLiteral("JSON.stringify(window.__calls || [])")).toString().toUtf8())
        .array();
}

// The lines the web application's lottery page shows for the draws it was given, in order.
inline QStringList shownDraws(QWebEnginePage *page)
{
    QStringList lines;
    const QJsonArray shown =
        QJsonDocument::fromJson(
            evaluate(page, QStringLiteral("JSON.stringify(Array.from("
                                          "document.querySelectorAll('#draws li'),"
                                          " function (line) { return line.textContent; }))"))
                .toString()
                .toUtf8())
            .array();
    for (const QJsonValue &line : shown)
        lines << line.toString();
    return lines;
}
