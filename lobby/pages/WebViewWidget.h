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
class Webkit;

// A fixed-size view of a local page of the web application inside a classroom window. Its pages
// reach the client through the channel object "bridge" (sigWebData); the client reaches them with
// runJavaScript on their "clientEventMap". The views share one profile of their own, apart from
// the lobby's browser and its settings.
//
// While a load that loadUrl asked for runs, the calls handed to the page wait for it. The wait
// ends, and the view is no longer loading, at the first of:
// - the load's end, reported by the engine with success or failure (also for a page that is
//   missing or whose render process died): sigLoadFinished, then the waiting calls;
// - a navigation within the document shown (the same page with another fragment), for which the
//   engine reports no load at all, only the new address: sigLoadFinished(true) as for a load,
//   then the waiting calls, so that the page gets what a room hands a loaded page;
// - another load asked for: the waiting calls are dropped and the new load is waited for (the
//   engine ends the first load without a report of its own);
// - the page the load ran in replaced under the view or destroyed (a class's end lets go of the
//   pages of its hidden window): the waiting calls are dropped with a log line and nothing is
//   reported, as the page they were for is gone;
// - the widget's destruction: the waiting calls go with it.
// A hidden view loads as a shown one does.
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
    void sigLoadFinished(bool ok);

public slots:
    void web_load_finish(bool ok);
    void web_data_info(const QString &data);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void load(const QUrl &url);
    // Whether the page the load asked for ran in is still the view's.
    bool loadsInShownPage() const;
    // The engine reports a document of the view's page committed (a load's or a navigation's).
    void urlChanged(const QUrl &url);
    // The wait for the load asked for ends with its end reported: sigLoadFinished(ok), then the
    // waiting calls.
    void endWait(bool ok);
    // The page the load ran in is no longer the view's: the wait ends without a report.
    void dropStaleWait();
    // The same when a load is waited for in a page that is not the view's now.
    void dropWaitOfAnotherPage();
    // Keeps the profile's pages to their own folder: the web application's or a courseware
    // document's.
    static void confine(QWebEngineProfile *profile);

    int m_width;
    int m_height;
    QWebEngineView *m_view = nullptr;
    QWebChannel *m_channel = nullptr;
    Webkit *m_bridge = nullptr;
    // The page being loaded, until its load ends, the view's page it loads in, and the code
    // waiting for it.
    QUrl m_loading;
    QPointer<QWebEnginePage> m_loadingPage;
    QMetaObject::Connection m_loadingPageGone;
    QStringList m_waitingCode;
    // The view's page in which the engine runs a load now (between its loadStarted and
    // loadFinished); null while the engine loads nothing.
    QPointer<QWebEnginePage> m_enginePage;
};
