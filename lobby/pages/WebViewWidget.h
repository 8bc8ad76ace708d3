#pragma once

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
    // new load drops it.
    void runJavaScript(const QString &code);

    QWebEngineView *view() const { return m_view; }
    // A load asked for has not ended yet.
    bool isLoading() const { return !m_loading.isEmpty(); }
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
    // Keeps the profile's pages to their own folder: the web application's or a courseware
    // document's.
    static void confine(QWebEngineProfile *profile);

    int m_width;
    int m_height;
    QWebEngineView *m_view = nullptr;
    QWebChannel *m_channel = nullptr;
    Webkit *m_bridge = nullptr;
    // The page being loaded, until its load ends, and the code waiting for it.
    QUrl m_loading;
    QStringList m_waitingCode;
};
