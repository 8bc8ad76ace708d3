#include "lobby/pages/PageLoadReport.h"

#include "platform/system/LogText.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QtDebug>

namespace {

// A report is a mark, a flag and one address.
constexpr int MaxReportLength = 16 * 1024;
// A load's mark: 128 random bits in hexadecimal.
constexpr int MarkLength = 32;

} // namespace

PageLoadReport::PageLoadReport(QObject *parent) : QObject(parent) {}

QString PageLoadReport::channelName()
{
    return QStringLiteral("pageLoadReport");
}

QString PageLoadReport::newLoadMark()
{
    quint64 bits[2];
    QRandomGenerator::system()->fillRange(bits);
    return QStringLiteral("%1%2")
        .arg(bits[0], 16, 16, QLatin1Char('0'))
        .arg(bits[1], 16, 16, QLatin1Char('0'));
}

QString PageLoadReport::documentScript(const QString &load)
{
    // Message type 9 of the channel's protocol sets a property; it asks for no answer, which the
    // page's own channel client would take for one of its own.
    const int property = staticMetaObject.indexOfProperty("report");
    return QStringLiteral(R"JS((function (load) {
    "use strict";
    var transport = window.qt && window.qt.webChannelTransport;
    if (!transport || typeof transport.send !== "function")
        return;
    var pageObject, ready = false, moved = false;
    function tell() {
        transport.send(JSON.stringify({ type: 9, object: "%1", property: %2,
            value: JSON.stringify({ load: load, moved: moved, address: location.href }) }));
    }
    function check() {
        if (ready || document.readyState === "loading" || !window.clientEventMap)
            return;
        ready = true;
        tell();
    }
    try {
        Object.defineProperty(window, "clientEventMap", { configurable: true, enumerable: true,
            get: function () { return pageObject; },
            set: function (value) { pageObject = value; check(); } });
    } catch (e) {
    }
    document.addEventListener("readystatechange", check);
    window.addEventListener("load", check);
    window.addEventListener("hashchange", function () {
        moved = true;
        if (ready)
            tell();
    });
})("%3");
)JS")
        .arg(channelName())
        .arg(property)
        .arg(load);
}

void PageLoadReport::setReport(const QString &text)
{
    if (text.size() > MaxReportLength) {
        qWarning().noquote() << "PageLoadReport: a report too long ignored:" << LogText::of(text);
        return;
    }
    const QJsonObject report = QJsonDocument::fromJson(text.toUtf8()).object();
    const QString load = report.value(QStringLiteral("load")).toString();
    const QUrl address(report.value(QStringLiteral("address")).toString(), QUrl::TolerantMode);
    if (load.size() != MarkLength || !address.isValid()) {
        qWarning().noquote() << "PageLoadReport: an unreadable report ignored:" << LogText::of(text);
        return;
    }
    emit documentReady(load, address, report.value(QStringLiteral("moved")).toBool());
}
