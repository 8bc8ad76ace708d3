#pragma once

#include <QList>

class QWebEngineView;

// Lets the page views of a classroom window hold no renderer between classes, while the window
// and its views stay for the next class of its mode. A hidden view whose page has held a document
// gets a fresh, empty page of the classroom pages (their profile, the old page's channel), and the
// old page goes with its renderer process. The view's next load starts a renderer again, as its
// first load did.
class PageRelease
{
public:
    static void release(const QList<QWebEngineView *> &views);

    // Whether a render process serves the view's page now.
    static bool holdsRenderer(const QWebEngineView *view);
};
