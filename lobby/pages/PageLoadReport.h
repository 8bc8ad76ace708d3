#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

// What the documents of a classroom page view tell the view about themselves. The view gives
// every load it asks for a random mark and has each document it loads carry a small script with the
// mark of the load it was made for; the document reports through this object, published on the
// view's channel next to "bridge", when its page object "clientEventMap" is there and the
// document is parsed (ready), and when it moves to another fragment of itself once ready.
//
// The script writes the report as one property through the channel's transport, so that it needs
// no channel client of its own beside the page's (a page sets up its own on the same transport).
class PageLoadReport : public QObject
{
    Q_OBJECT
    // Written by the documents' script; reads back empty. The notifier is never emitted: it only
    // keeps a page's own channel client from warning about a property without one.
    Q_PROPERTY(QString report READ report WRITE setReport NOTIFY reportChanged)

public:
    explicit PageLoadReport(QObject *parent = nullptr);

    // The name of the object on the channel.
    static QString channelName();
    // The mark of a new load: one that no document of an earlier load can guess (what a page
    // posts on the channel is its own word, never taken on trust).
    static QString newLoadMark();
    // The script that a document made for the load marked load runs at its creation.
    static QString documentScript(const QString &load);

    QString report() const { return QString(); }
    void setReport(const QString &text);

signals:
    // A document of the load marked load is ready at address: once when it is ready (moved:
    // whether it had moved to another fragment of itself before), and again each time it moves
    // to another fragment once ready (moved true).
    void documentReady(const QString &load, const QUrl &address, bool moved);
    void reportChanged();
};
