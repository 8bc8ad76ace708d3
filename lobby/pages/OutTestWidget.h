#pragma once

#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class WebBrowser;
class WebClient;

// The window of an out-of-class test: it covers the available desktop and shows the web
// application's test route in a browser whose client is the process-wide page handler, so the
// page's events (the submitted test) reach the lobby like the lobby page's own. The student can
// always leave it: its close button ("OutTestWidget_CloseBtn") lies over the page's top right
// corner, and Escape and the window manager's close do the same. Whether the leave only hides the
// window, its page kept as the student left it, or closes it with its page, its owner says.
class OutTestWidget : public QWidget
{
    Q_OBJECT

public:
    // dpi: the screen's horizontal resolution that the lobby measured at start.
    explicit OutTestWidget(int dpi, QWidget *parent = nullptr);
    ~OutTestWidget() override;

    // Opens the test of the paper for the class in a browser inside this window.
    void open(int paperId, int id);
    // Blanks and closes this window's own browser (never another one); later calls do nothing.
    // The window itself stays.
    void closePage();

    // Asked at each leave of the student's (the close button, Escape, the window manager's close):
    // true hides the window and keeps its page as it is, to be shown again; false, or none given,
    // closes the window with its page.
    void setKeepsPageOnLeave(std::function<bool()> keeps);
    // The owner's own close: the page and then the window go, whatever a leave of the student's
    // would do now.
    void closeWithPage();

    // The browser of this window's page, or null before open() and after closePage().
    std::shared_ptr<WebBrowser> browser() const;
    // Whether this window's page is the one of the browser with that identifier.
    bool showsBrowser(int identifier) const;

    // A line of the program's own over the top of the page ("OutTestWidget_Notice", shown as plain
    // text); it stays until the window goes or another notice replaces it.
    void showNotice(const QString &text);

    // The client of every browser that test windows create: the lobby's page handler, which sets
    // itself here. Held weakly.
    static void setBrowserClient(const std::shared_ptr<WebClient> &client);
    static std::shared_ptr<WebClient> browserClient();

    // The file URL of the web application's "classlist/index.html" with the test route.
    static QString pageUrl(int paperId, int id);
    // Where the browser goes: from the area's left and top to its right and bottom edges (the
    // first pixel past the area) times the scale dpi / logicalDpi, a quotient of 0 counting as 1.
    static QRect browserRect(const QRect &area, int dpi, int logicalDpi);

protected:
    // A leave of the student's hides the window while its owner keeps the page, and otherwise takes
    // the page with it.
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The notice across the top and the close button at its right, both over the page.
    void placeControls();

    std::shared_ptr<WebClient> m_handler;
    std::weak_ptr<WebBrowser> m_browser;
    std::function<bool()> m_keepsPageOnLeave;
    int m_iDpi;
    QLabel *m_pNotice = nullptr;
    QPushButton *m_pCloseBtn = nullptr;
};
