#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>

class QWebChannel;
class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineView;
class PageLoadReport;
class Webkit;

// A fixed-size view of a local page of the web application inside a classroom window. Its pages
// reach the client through the channel object "bridge" (sigWebData); the client reaches them with
// runJavaScript on their "clientEventMap". The views share one profile of their own, apart from
// the lobby's browser and its settings.
//
// A call handed to the view runs once, in the document of the last load asked for, as soon as that
// document is ready: parsed, its deferred and module scripts run, and its page object
// "clientEventMap" there (pictures and other resources are not waited for). The document says so
// itself (PageLoadReport): each request gets a mark no earlier document can guess, the documents
// made for it carry it and report with it, and a report with any other mark is logged and
// ignored, so that the engine's own reports (an address before a load starts, a load's end that a
// picture of the page holds back for ever) and other documents decide nothing. A page load asked
// for while an earlier one may still make its document, or one that the engine could take for a
// move of the document shown, runs in a new page of the view, which nothing earlier can reach.
// Until the document is ready the calls wait; the ends of a wait are
// - the document ready: sigPageReady, then the waiting calls in the order they came;
// - another load asked for before it is ready, the view emptied with "about:blank", its load
//   failed (not a load it cut short), its renderer died, its page replaced under the view or
//   destroyed (a class's end lets go of the pages of its hidden window), the widget destroyed:
//   the waiting calls are dropped with one log line.
// Another fragment of the document of the last load asked for is no new load: the document that
// is ready moves there itself (the engine reports no load for that) and is ready there once it
// says so with the move's mark; a document that stands on another file or query by then leaves
// itself for the address, and the document the engine makes for it is ready as a loaded one.
// Asked for before the document is ready, the fragment is loaded anew and the waiting calls wait
// for it. A page that goes to a new document by itself once ready (a reload, a link) is ready
// again once that document is: sigPageReady again, so that it gets what a loaded page gets. A call handed to
// a view that has asked for no page, or whose last load is "about:blank" or failed, or whose renderer died
// (the view takes a new page then), has no document to run in and is dropped with a log line; the next
// request for the page loads it. sigLoadFinished is the engine's report of a load's end as it comes; a hidden
// view loads as a shown one does.
class WebViewWidget : public QWidget
{
    Q_OBJECT

public:
    WebViewWidget(int width, int height, QWidget *parent = nullptr);
    ~WebViewWidget() override;

    // Loads "about:blank" or a file URL (QUrl::fromLocalFile of a page of the web application,
    // with its fragment). When the page's file is missing the web application is restored from its
    // archive first. Any other URL is refused with a warning. The page that is loading already is
    // not loaded again: the load under way brings it.
    void loadUrl(const QString &url);
    // Runs the code in the page's main world; no result comes back. While a page loads, the code
    // waits for its load to finish and runs after what the load's end runs (sigLoadFinished); a
    // new load, or the page leaving the view, drops it (the ends of the wait are listed above).
    void runJavaScript(const QString &code);

    QWebEngineView *view() const { return m_view; }
    // A load asked for has not ended yet.
    bool isLoading() const;
    Webkit *bridge() const { return m_bridge; }

    // The profile of every page view of the process.
    static QWebEngineProfile *profile();
    // A page of that profile for a view of a classroom window, with the channel its documents
    // reach the client through.
    static QWebEnginePage *createPage(QWebChannel *channel, QWebEngineView *view);

signals:
    void sigWebData(const QString &data);
    // The engine reports the end of a load of the view's page.
    void sigLoadFinished(bool ok);
    // The document of the last load asked for is ready (also at another fragment of it asked
    // for, and again at a new document its page went to by itself); what is connected here runs
    // before the calls that waited for it.
    void sigPageReady();

public slots:
    void web_load_finish(bool ok);
    void web_data_info(const QString &data);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // Where the view stands with the last load asked for.
    enum class Hold
    {
        Nothing, // no page asked for in the view's page
        Waiting, // its document is not ready yet: calls wait
        Moving,  // its document was ready and moves to another fragment of itself: calls wait
        Ready,   // its document is ready: calls run at once
        Empty,   // "about:blank" asked for
        Failed,  // the engine failed its load before its document was ready
    };

    void load(const QUrl &url);
    // A document of the view's page reports itself ready.
    void documentReady(const QString &load, const QUrl &address, bool moved);
    void becomeReady();
    // The engine reports a failed load end while the last load's document is not ready: fails
    // the wait unless the document shown stands at the address asked for last.
    void checkFailure();
    // The page's renderer has died: its document and the calls waiting for it are gone; the view
    // takes a new page.
    void rendererDied();
    // Gives the view a new page of the profile, with the channel; the old one goes.
    void takeNewPage();
    // The state belongs to the view's page; when the page has left the view (replaced or gone),
    // what waited for it is dropped and the view stands with nothing asked for.
    void followPage();
    void watchPage(QWebEnginePage *page);
    // Drops the waiting calls with one log line saying why.
    void dropWaiting(const char *why);
    // Gives the view's page the script that carries the load's mark into its next documents.
    void markDocuments(const QString &load);
    // Keeps the profile's pages to their own folder: the web application's or a courseware
    // document's.
    static void confine(QWebEngineProfile *profile);

    int m_width;
    int m_height;
    QWebEngineView *m_view = nullptr;
    QWebChannel *m_channel = nullptr;
    Webkit *m_bridge = nullptr;
    PageLoadReport *m_report = nullptr;
    Hold m_hold = Hold::Nothing;
    // The last load asked for: its number, the mark of the last request (the load or a move of its
    // document), its address (the fragment asked for last), and whether the engine has reported
    // a load's end since.
    int m_load = 0;
    QString m_loadMark;
    // Reports of other marks since the last request.
    int m_ignoredReports = 0;
    // No load of the view's page can make a document any more but the last one asked for: the
    // page is new, or the last load's document has been ready in it.
    bool m_pageSettled = true;
    // The file the view's page was last asked to load (no fragment), empty in a new page.
    QUrl m_pageFile;
    QUrl m_asked;
    bool m_loadEnded = false;
    // The view's page the state belongs to.
    QPointer<QWebEnginePage> m_page;
    QMetaObject::Connection m_pageGone;
    QMetaObject::Connection m_rendererGone;
    QStringList m_waitingCode;
};
