#pragma once

#include "lobby/WebAppHandlerOwner.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class ChatRoomLarge;
class ChatRoomSix;
class ChatRoomSixTeen;
class ClassRoomBase;
class CustomTitle;
class MessageWidget;
class QLabel;
class QMovie;
class QPushButton;
class QTimer;
class RoundWidget;
class SourceLoadingWidget;
class VideoPlayer;
class ZorvanelWebAppHandler;

// The lobby: a frameless window with the title bar and the lobby page below it. It turns the
// page's events into the entry into a class and out of it, opens the classroom window of the
// class mode and answers the page.
class Widget : public QWidget, public WebAppHandlerOwner
{
    Q_OBJECT

public:
    // Runs one script in the lobby page. The default hands it to the lobby browser's handler.
    using ScriptRunner = std::function<void(const QString &script)>;

    explicit Widget(int dpi, QWidget *parent = nullptr);
    ~Widget() override;

    // Second stage of construction: the browser, the connections, the last login, eye protection.
    void init();
    void createBrowser();

    // WebAppHandlerOwner, called from the browser layer's UI thread.
    void onInvokeMethodNotify(int browserId, int frameId, const QString &method,
                              const QVariantList &arguments) override;
    void onLoadEnd(int httpStatusCode) override;
    bool onConsoleMessage(const std::shared_ptr<WebBrowser> &browser, const QString &message,
                          const QString &source, int line) override;

    // Page calls (window.clientEventMap).
    void setEnterClassroom(int value);
    void runPageScript(const QString &script);
    void setScriptRunner(ScriptRunner runner);
    // How long an entry waits for the server to accept the login before it is undone (60 s).
    void setEntryTimeout(int ms);

    // The page address: the unpacked lobby page, told where the client's API is.
    static QString lobbyPageUrl();

    bool isInClass() const { return m_bInClass; }
    ChatRoomSix *chatRoomSix() const { return m_pChatRoomSix; }
    ChatRoomSixTeen *chatRoomSixTeen() const { return m_pChatRoomSixTeen; }
    ChatRoomLarge *chatRoomLarge() const { return m_pChatRoomLarge; }
    QLabel *initLabel() const { return m_pInitLabel; }
    MessageWidget *noTeacherHint() const { return m_pNoTeacherHint; }
    CustomTitle *title() const { return m_pTitle; }
    bool isPopupOpen() const { return m_bPopupOpen; }
    QWidget *deviceDetection() const { return m_pDeviceDetection; }
    RoundWidget *playBackFrame() const { return m_pPlayBackFrame; }
    VideoPlayer *videoPlayer() const { return m_pVideoPlayer; }
    QPushButton *playBackCloseButton() const { return m_pPlayBackClose; }

    // The host of the recorded lessons: [CLIENT] "videoHost" of "setting.ini", else the host and
    // port of the service's API.
    static QString videoHost();
    // "http://" + host + "/VOD/1V1/" (mode 1) or "/VOD/1V6/" (every other mode) + id + ".mp4".
    static QString playBackUrl(const QString &host, int id, int mode);

signals:
    void sigLoginWeb();
    void sigLogoutNet();
    void sigEnterRoom();
    void sigOpenDevTest();
    void sigUrlFinish();
    void sigPlayBack(int id, int mode);
    void sigClear();
    void sigOpenEyeShield(bool open);

public slots:
    void logout_app();
    void enter_room();
    void end_room(bool bClassOver, int iPoint);
    void url_finished();
    void open_dev_test();
    void close_dev_test();
    void close_enter_room_hint();
    void login_im_server();
    void create_conf_success();
    void max_clicked(bool checked);
    void close_clicked();
    void download_finish();
    void download_game_finish();
    void download_class_finish();
    void other_login();
    void login_web();
    void play_back(int id, int mode);
    void close_video_player();
    void re_login();
    void test_again();
    void clear_cache();
    void open_eyeshield(bool open);

private slots:
    void entry_timed_out();
    void login_refused(int code);

protected:
    // Makes the device-check wizard (with no parent), or null when there is none to show. It ends
    // with its signals sigAgain() and sigClose().
    virtual QWidget *createDeviceDetection();

    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void checkDistVersion();
    void connectToClass();
    // The classroom window of the class mode, made (hidden) the first time; null for a mode
    // without one.
    ClassRoomBase *roomWindow(int mode);
    void showCoursewareDialog(bool deleteOnClose);
    SourceLoadingWidget *newLoadingDialog();
    QRect centredRect(int width, int height) const;
    void removeInitLabel();
    // Gives up an entry that is waiting for the server: the label goes, the server is left on
    // purpose and the page is told the client is free.
    void undoEntry(const char *reason);
    bool isEntryWaiting() const;
    // The quit paths leave an open class (or a waiting entry) the way the student would.
    void leaveBeforeQuit();
    // Leaves the RTC channel and the message server and tells the page the client is free.
    void leaveClassServices();
    // Disconnects and closes the classroom window of the class that was opened.
    void closeOpenRoom();
    void shutDownBrowser();
    void placeBrowser();
    // A submitted out-of-class test (page event 1012) from the page of the browser browserId.
    void handInTest(int browserId, const QString &text);

    bool m_bMousePressed = false;
    bool m_bPopupOpen = false;
    bool m_bInClass = false;
    bool m_bRelogin = false;
    QPoint m_dragOffset;
    CustomTitle *m_pTitle = nullptr;
    QPointer<QWidget> m_pDeviceDetection;
    QPointer<SourceLoadingWidget> m_pClassLoading;
    QPointer<SourceLoadingWidget> m_pGameLoading;
    QPointer<SourceLoadingWidget> m_pDistLoading;
    QLabel *m_pInitLabel = nullptr;
    MessageWidget *m_pNoTeacherHint = nullptr;
    ChatRoomSix *m_pChatRoomSix = nullptr;
    ChatRoomSixTeen *m_pChatRoomSixTeen = nullptr;
    ChatRoomLarge *m_pChatRoomLarge = nullptr;
    RoundWidget *m_pPlayBackFrame = nullptr;
    VideoPlayer *m_pVideoPlayer = nullptr;
    QPushButton *m_pPlayBackClose = nullptr;
    QMovie *m_pLoadingMovie = nullptr;
    QTimer *m_pEntryTimer = nullptr;
    std::shared_ptr<ZorvanelWebAppHandler> m_handler;
    bool m_bClosing = false;
    int m_iDpi = 0;
    bool m_bDistDownloading = false;

    // The window of the class that is open and that class's id, kept from its entry: the class
    // data may change under an open class, the window to close and the class to report may not.
    QPointer<ClassRoomBase> m_pOpenRoom;
    int m_iOpenClassId = 0;
    ScriptRunner m_scriptRunner;
};
