#include "rooms/PageRelease.h"

#include "lobby/pages/WebViewWidget.h"

#include <QWebEnginePage>
#include <QWebEngineView>

bool PageRelease::holdsRenderer(const QWebEngineView *view)
{
    return view && view->page() && view->page()->renderProcessPid() != 0;
}

void PageRelease::release(const QList<QWebEngineView *> &views)
{
    for (QWebEngineView *view : views) {
        QWebEnginePage *old = view ? view->page() : nullptr;
        // A shown page belongs to a class; one that was never asked to load anything holds
        // nothing (a page asked for a moment ago has no address yet, but will hold a document).
        if (!old || view->isVisible() ||
            (old->url().isEmpty() && old->requestedUrl().isEmpty() && !holdsRenderer(view)))
            continue;
        view->setPage(WebViewWidget::createPage(old->webChannel(), view));
        delete old;
    }
}
