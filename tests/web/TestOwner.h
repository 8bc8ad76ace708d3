/*
 * Each callback appends what it receives to its own public list and does nothing else, so a test
 * reads the lists directly or searches them through lastCall.
 */
#pragma once

#include "lobby/WebAppHandlerOwner.h"

#include <QList>
#include <QStringList>
#include <QVariantList>

// Records what the page handler hands to the lobby window.
class TestOwner : public WebAppHandlerOwner
{
public:
    struct Call
    {
        int browserId;
        int frameId;
        QString method;
        QVariantList arguments;
    };

    void onInvokeMethodNotify(int browserId, int frameId, const QString &method,
                              const QVariantList &arguments) override
    {
        calls.append({browserId, frameId, method, arguments});
    }
    void onLoadEnd(int httpStatusCode) override { loadEnds.append(httpStatusCode); }
    bool onConsoleMessage(const std::shared_ptr<WebBrowser> &, const QString &message, const QString &,
                          int) override
    {
        console.append(message);
        return false;
    }

    // The latest call whose method is the given one, or null.
    const Call *lastCall(const QString &method) const
    {
        // Searching from the end makes the newest match win: for methods a, b, a, asking for a
        // gives index 2.
        for (int i = calls.size() - 1; i >= 0; --i) {
            if (calls.at(i).method == method)
                return &calls.at(i);
        }
        return nullptr;
    }

    // Nothing here empties these lists, and the order between different lists is not kept.
    QList<Call> calls;
    QList<int> loadEnds;
    QStringList console;
};
