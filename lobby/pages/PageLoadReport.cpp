#include "lobby/pages/PageLoadReport.h"

#include "platform/system/LogText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QtDebug>

namespace {

// A report is a mark, a flag and one address.
constexpr int MaxReportLength = 16 * 1024;
// A request's mark: 128 random bits in hexadecimal.
constexpr int MarkLength = 32;

// What both scripts share: the report written as the channel's message. Message type 9 of the
// channel's protocol sets a property; it asks for no answer, which the page's own channel client
// would take for one of its own. The report is put together as text, not by the JSON writer,
// which would hand a page's toJSON the object with the mark; JSON.stringify of a string reads
// nothing of the page's.
QString reportFunction(bool moved)
{
    const int property = PageLoadReport::staticMetaObject.indexOfProperty("report");
    return QStringLiteral(R"JS(    var transport = window.qt && window.qt.webChannelTransport;
    if (!transport || typeof transport.send !== "function")
        return;
    var send = transport.send, apply = Reflect.apply, quote = JSON.stringify;
    function tell(address) {
        var value = '{"load":"' + load + '","moved":%3,"address":' + quote(address) + "}";
        apply(send, transport, ['{"type":9,"object":"%1","property":%2,"value":' + quote(value) + "}"]);
    }
)JS")
        .arg(PageLoadReport::channelName())
        .arg(property)
        .arg(moved ? QStringLiteral("true") : QStringLiteral("false"));
}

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
    // Ready is checked when the document has finished parsing (its deferred and module scripts
    // have run then), again after the page's own handlers of that moment, at the window's load,
    // whenever the page sets the window's property, and every 100 ms after parsing until the
    // page object is there: a top-level let or const (which the window's property does not see)
    // or an object made later by a timer is found too. The empty document of a view emptied
    // ("about:blank") is no page. The report names the address the document was made for, read
    // before any script of the page's has run: a page that writes its own address as it starts (a
    // router that adds its query or its default route) is still the document of that address.
    return QStringLiteral(R"JS((function (load) {
    "use strict";
    if (location.protocol === "about:")
        return;
%1    var madeFor = location.href;
    var every = window.setInterval, stopEvery = window.clearInterval, later = window.setTimeout;
    var pageObject, parsed = false, ready = false, poll = 0;
    function made() {
        var object;
        try {
            object = clientEventMap;
        } catch (e) {
            return false;
        }
        return (typeof object === "object" && object !== null) || typeof object === "function";
    }
    function check() {
        if (ready || !parsed || !made())
            return;
        ready = true;
        if (poll)
            apply(stopEvery, window, [poll]);
        tell(madeFor);
    }
    function finishedParsing() {
        if (parsed)
            return check();
        parsed = true;
        check();
        if (ready)
            return;
        apply(later, window, [check, 0]);
        poll = apply(every, window, [check, 100]);
    }
    try {
        Object.defineProperty(window, "clientEventMap", { configurable: true, enumerable: true,
            get: function () { return pageObject; },
            set: function (value) { pageObject = value; check(); } });
    } catch (e) {
    }
    window.addEventListener("DOMContentLoaded", finishedParsing, true);
    window.addEventListener("load", finishedParsing);
})("%2");
)JS")
        .arg(reportFunction(false), load);
}

QString PageLoadReport::moveScript(const QString &load, const QUrl &address)
{
    // The document moves within itself at once; it reports after the page's own handlers of the
    // move (its hashchange), or at once when it stood there already. Handlers of a move that the
    // page made itself before this one are not taken for it.
    const QString target = QString::fromUtf8(
        QJsonDocument(QJsonArray{address.toString(QUrl::FullyEncoded)}).toJson(QJsonDocument::Compact));
    return QStringLiteral(R"JS((function (load, target) {
    "use strict";
%1    var before = location.href;
    location.href = target;
    var after = location.href;
    if (after === before)
        return tell(after);
    function moved(event) {
        if (event.newURL !== after)
            return;
        window.removeEventListener("hashchange", moved);
        tell(after);
    }
    window.addEventListener("hashchange", moved);
})("%2", %3);
)JS")
        .arg(reportFunction(true), load, target.mid(1, target.size() - 2));
}

bool PageLoadReport::isLogged(int count)
{
    while (count >= 10 && count % 10 == 0)
        count /= 10;
    return count == 1;
}

void PageLoadReport::setReport(const QString &text)
{
    const QJsonObject report =
        text.size() > MaxReportLength ? QJsonObject() : QJsonDocument::fromJson(text.toUtf8()).object();
    const QString load = report.value(QStringLiteral("load")).toString();
    const QUrl address(report.value(QStringLiteral("address")).toString(), QUrl::TolerantMode);
    if (load.size() != MarkLength || !address.isValid()) {
        if (isLogged(++m_unreadable))
            qWarning().noquote() << QStringLiteral(
                                        "PageLoadReport: an unreadable report ignored (%1 so far):")
                                        .arg(m_unreadable)
                                 << LogText::of(text);
        return;
    }
    emit documentReady(load, address, report.value(QStringLiteral("moved")).toBool());
}
