#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QWebEnginePage>
#include <QtTest>

// Runs an asynchronous script in the page's main world: body is a function body that ends by
// calling done(text). Returns the text, or "" when done was not called in time.
inline QString runAsyncInPage(QWebEnginePage *page, const QString &body, int timeoutMs = 15000)
{
    static int serial = 0;
    const QString key = QStringLiteral("__asyncScript%1").arg(++serial);
    page->runJavaScript(QStringLiteral("window.%1 = undefined; (function (done) { %2 })(function (t) {"
                                       " window.%1 = String(t); });")
                            .arg(key, body));
    QString result;
    QElapsedTimer timer;
    timer.start();
    while (result.isEmpty() && timer.elapsed() < timeoutMs) {
        bool answered = false;
        page->runJavaScript(QStringLiteral("window.%1 === undefined ? '' : window.%1").arg(key),
                            [&](const QVariant &value) {
                                result = value.toString();
                                answered = true;
                            });
        QTest::qWaitFor([&] { return answered; }, 5000);
        if (result.isEmpty())
            QTest::qWait(50);
    }
    return result;
}
