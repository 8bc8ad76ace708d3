#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

// What the documents of a classroom page view tell the view about themselves. The view gives
// every request (a load, or a move of the document shown to another fragment of itself) a random
// mark; the documents that a load makes carry a small script with the mark, and a move is made
// by a script that carries its own. A document reports through this object, published on the
// view's channel next to "bridge":
// - once it is ready: parsed, its deferred and module scripts run (DOMContentLoaded) and its page
//   object "clientEventMap" there, however the page made it (a property of the window, a
//   top-level let or const, in any script, at once or later); pictures and other resources are
//   not waited for; it names the address it was made for, wherever its own scripts have taken
//   it since;
// - once the move asked for has taken it to the fragment asked for (moved), naming where it
//   stands.
// Every report names its mark; the view takes only those of its last request.
//
// The scripts write the report as one property through the channel's transport, so that they need
// no channel client of their own beside the page's (a page sets up its own on the same transport).
// They take what they use from the document before the page's own scripts run or in the same
// step, so that a page reads no mark by wrapping the transport or the JSON writer.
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
    // The mark of a new request: one that no document of an earlier request can guess (what a
    // page posts on the channel is its own word, never taken on trust).
    static QString newLoadMark();
    // The script that a document made for the load marked load runs at its creation.
    static QString documentScript(const QString &load);
    // The script that moves the document shown to address, another fragment of itself, and
    // reports with the mark load once it stands there. A document that has to leave itself for
    // it (it stands on another file by now) reports where it stands; the document the engine
    // makes for the address then reports as a load's document does.
    static QString moveScript(const QString &load, const QUrl &address);

    // Whether the count-th report of a kind that goes unused is logged: the first, the tenth, the
    // hundredth..., so that a page that sends them in a loop leaves a few lines.
    static bool isLogged(int count);

    QString report() const { return QString(); }
    void setReport(const QString &text);

signals:
    // A document reports with the mark load that it is ready, made for address, or (moved) that
    // a move has taken it to address.
    void documentReady(const QString &load, const QUrl &address, bool moved);
    void reportChanged();

private:
    // Reports that could not be read, for a log that stays short when a page sends them in a loop.
    int m_unreadable = 0;
};
