/*
 * Runs the lobby window: it hosts the lobby page in a browser, takes the page's events and carries
 * a user from a page click into a classroom window and back. Page events are stored in the shared
 * HttpInterFace and ClientConfig objects and go on as queued signals. An entry passes through
 * enter_room, optional downloads, connectToClass, login_im_server and create_conf_success, and the
 * class ends in end_room or other_login; undoEntry takes back an entry that fails on the way.
 * m_bInClass and m_pInitLabel tell an open class from a waiting entry, and m_bPopupOpen admits one
 * pop-up at a time.
 */
#include "lobby/Widget.h"

#include "app/ClientConfig.h"
#include "app/HttpInterFace.h"
#include "app/LocalWebApp.h"
#include "app/SocketHandler.h"
#include "app/StartupPhases.h"
#include "app/package/VersionText.h"
#include "lobby/EyeShield.h"
#include "lobby/LobbyPageCalls.h"
#include "lobby/PageEventId.h"
#include "lobby/PageEventReader.h"
#include "lobby/SourceLoadingWidget.h"
#include "lobby/VideoPlayer.h"
#include "lobby/ZorvanelWebAppHandler.h"
#include "lobby/dialogs/CustomTitle.h"
#include "lobby/dialogs/MessageWidget.h"
#include "lobby/dialogs/RoundWidget.h"
#include "lobby/pages/OutTestWidget.h"
#include "media/AgoraRtcEngineInterface.h"
#include "media/DeviceDetectionWidget.h"
#include "platform/system/LogText.h"
#include "platform/web/WebBrowser.h"
#include "platform/web/WebRuntime.h"
#include "platform/web/WebWindowInfo.h"
#include "rooms/large/ChatRoomLarge.h"
#include "rooms/sixteen/ChatRoomSixTeen.h"
#include "rooms/small/ChatRoomSix.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFont>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QMouseEvent>
#include <QMovie>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <QtDebug>

#include <type_traits>

namespace {

const int TitleHeight = 30;
// One minute in milliseconds. It covers the wait from connectToClass to the server's acceptance,
// not the downloads before it.
const int DefaultEntryTimeoutMs = 60000;
const QString UpdateGroup = QStringLiteral("update");

// Without a primary screen a fixed rectangle is returned, so the size and centring arithmetic
// still has something usable to work with.
QRect availableGeometry()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1366, 738);
}

// Reads one entry of the "update" group. The keys in use here are "version", "classversion" and
// "gameversion"; the last two are written after a successful download.
QString installedVersion(const char *key)
{
    return ClientConfig::instance()->readUpdate(UpdateGroup, QLatin1String(key));
}

} // namespace

Widget::Widget(int dpi, QWidget *parent) : QWidget(parent), m_iDpi(dpi)
{
    setObjectName(QStringLiteral("Widget"));
    qDebug() << "physicalDpiX" << physicalDpiX() << physicalDpiY() << logicalDpiX() << logicalDpiY();
    setWindowFlags(Qt::FramelessWindowHint);
    setWindowTitle(tr("zorvanel"));

    m_pTitle = new CustomTitle(this);
    m_pTitle->setGeometry(0, 0, availableGeometry().width(), TitleHeight);
    m_pTitle->setTitle(tr("dizirediz") + tr(" V") + installedVersion("version"));

    // Single shot: one start gives at most one timeout. connectToClass starts it, and
    // removeInitLabel or create_conf_success stops it.
    m_pEntryTimer = new QTimer(this);
    m_pEntryTimer->setSingleShot(true);
    m_pEntryTimer->setInterval(DefaultEntryTimeoutMs);
    connect(m_pEntryTimer, &QTimer::timeout, this, &Widget::entry_timed_out);

    // Has to come last: it may run init() at once, which connects the title bar's signals and
    // creates the browser.
    checkDistVersion();
}

// Deletes the windows made without a parent. The title bar, timer and movie are children of this
// widget and go with it through Qt's ownership.
Widget::~Widget()
{
    // The play-back window has no parent: its player must stop before the program ends.
    delete m_pVideoPlayer;
    delete m_pPlayBackFrame;
    // The wizard's destroyed signal is tied to a lambda that sets the page's state. Cutting the
    // connection first keeps this delete from running a page script during teardown.
    if (m_pDeviceDetection)
        disconnect(m_pDeviceDetection, nullptr, this, nullptr);
    delete m_pDeviceDetection.data();
    // The classroom windows live as long as the lobby. Their pages go with them, before the
    // application releases the pages' profile.
    delete m_pChatRoomSix;
    delete m_pChatRoomSixTeen;
    delete m_pChatRoomLarge;
    m_handler.reset();
}

// The web application is replaced before the browser exists when the service offers a newer one.
void Widget::checkDistVersion()
{
    HttpInterFace *api = HttpInterFace::instance();
    StartupPhases::mark("lobby title");
    // The version and the file address are read from the shared api object after this call.
    // download_class_finish reads version_value again to record it, so no other version query may
    // run until the download has ended.
    api->bGetGameVersion(3);
    StartupPhases::mark("version query");
    // Either way init() runs once: directly here when the installed pages are current, otherwise
    // from download_class_finish.
    if (!VersionText::isNewer(api->version_value, installedVersion("classversion"))) {
        init();
        return;
    }
    // Tells shutDownBrowser that no page handler has been made yet, so there are no browsers to
    // close if the user quits during the download.
    m_bDistDownloading = true;
    const QRect desk = availableGeometry();
    m_pDistLoading = new SourceLoadingWidget(this);
    m_pDistLoading->setWindowTitle(tr("zorvanel"));
    m_pDistLoading->setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // Centres a 613 x 287 dialog. On the fallback desktop of 1366 x 738 that gives x = 753 / 2 =
    // 376 and y = 451 / 2 = 225.
    m_pDistLoading->setGeometry((desk.width() - 613) / 2, (desk.height() - 287) / 2, 613, 287);
    m_pDistLoading->show();
    connect(m_pDistLoading, &SourceLoadingWidget::sigFinished, this, &Widget::download_class_finish);
    m_pDistLoading->startDistDownload(api->file_url);
}

// Picks up the start-up that checkDistVersion suspended. The result is read before the dialog is
// let go, and the dialog is deleted later because it is the sender of the signal being handled.
void Widget::download_class_finish()
{
    m_bDistDownloading = false;
    bool succeeded = false;
    if (m_pDistLoading) {
        succeeded = m_pDistLoading->succeeded();
        m_pDistLoading->close();
        m_pDistLoading->deleteLater();
        m_pDistLoading = nullptr;
    }
    // A failed download keeps the installed pages, so it must not claim the newer version.
    if (succeeded)
        ClientConfig::instance()->writeUpdate(UpdateGroup, QStringLiteral("classversion"),
                                              HttpInterFace::instance()->version_value);
    else
        qWarning() << "The web application package did not arrive; the installed pages stay in use";
    init();
}

// The second half of construction. It must run only once: most connections below are plain ones,
// and a second run would make their slots fire twice per signal.
void Widget::init()
{
    createBrowser();
    StartupPhases::mark("lobby browser");

    connect(m_pTitle, &CustomTitle::sigCloseBtn, this, &Widget::close_clicked);
    connect(m_pTitle, &CustomTitle::sigMaxBtn, this, &Widget::max_clicked);
    connect(m_pTitle, &CustomTitle::sigMinBtn, this, &QWidget::showMinimized);
    // The page handler emits these from inside the browser layer's callback: each slot runs
    // after the callback has returned, as it would on another thread.
    connect(this, &Widget::sigLoginWeb, this, &Widget::login_web, Qt::QueuedConnection);
    connect(this, &Widget::sigLogoutNet, this, &Widget::logout_app, Qt::QueuedConnection);
    connect(this, &Widget::sigOpenDevTest, this, &Widget::open_dev_test, Qt::QueuedConnection);
    connect(this, &Widget::sigEnterRoom, this, &Widget::enter_room, Qt::QueuedConnection);
    connect(this, &Widget::sigUrlFinish, this, &Widget::url_finished, Qt::QueuedConnection);
    connect(this, &Widget::sigPlayBack, this, &Widget::play_back, Qt::QueuedConnection);
    connect(this, &Widget::sigClear, this, &Widget::clear_cache, Qt::QueuedConnection);
    connect(this, &Widget::sigOpenEyeShield, this, &Widget::open_eyeshield, Qt::QueuedConnection);
    // These four drive an entry from the server's side: connection lost, ready for the login,
    // login accepted, and a result code.
    SocketHandler *socket = SocketHandler::instance();
    connect(socket, &SocketHandler::sigRelogin, this, &Widget::re_login);
    connect(socket, &SocketHandler::sigLoginSuccess, this, &Widget::login_im_server);
    connect(socket, &SocketHandler::sigCreatConf, this, &Widget::create_conf_success);
    connect(socket, &SocketHandler::sigResultCode, this, &Widget::login_refused);

    HttpInterFace *api = HttpInterFace::instance();
    // Fills the api object from the stored login, so that the user is known without a new login
    // event. onLoadEnd later looks at api->name to decide whether the page must be logged out.
    PageEventReader::reloadLogin(*api, ClientConfig::instance());
    qDebug().noquote() << LogText::of(api->name);

    // Only the text "1" means on. open_eyeshield writes the state back, so anything else found
    // here becomes "0" in the settings.
    const bool eyeShield = ClientConfig::instance()->readSetting(
                               QStringLiteral("CLIENT"), QStringLiteral("openEye")) == QLatin1String("1");
    open_eyeshield(eyeShield);
}

QString Widget::lobbyPageUrl()
{
    // fromLocalFile and FullyEncoded together keep a folder with spaces or non-ASCII letters valid
    // as a URL. The API base goes along as the query item "api".
    QUrl url =
        QUrl::fromLocalFile(QDir(LocalWebApp::distDir()).filePath(QStringLiteral("classlist/index.html")));
    // The page asks the same API as the client.
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("api"), HttpInterFace::instance()->apiBase());
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

void Widget::createBrowser()
{
    const QString page = QDir(LocalWebApp::distDir()).filePath(QStringLiteral("classlist/index.html"));
    // Checked before the browser gets its URL, so that a lost page file is put back in time for
    // the first load.
    if (!ClientConfig::fileExists(page)) {
        qWarning() << "The lobby page is missing; unpacking the web application again";
        LocalWebApp::restore();
    }

    const QRect desk = availableGeometry();
    m_handler = std::make_shared<ZorvanelWebAppHandler>(this);
    // The test page windows of the classroom windows open their browsers with this handler.
    OutTestWidget::setBrowserClient(m_handler);
    // The page starts below the title bar: a desktop of 1366 x 738 leaves it 1366 x 708 at y = 30.
    // placeBrowser repeats this layout after a resize.
    const QRect pageRect(0, TitleHeight, desk.width(), desk.height() - TitleHeight);
    if (!WebRuntime::createBrowser(WebWindowInfo::child(this, pageRect), m_handler, lobbyPageUrl()))
        qWarning() << "The lobby browser could not be created";

    if (!m_pLoadingMovie)
        m_pLoadingMovie = new QMovie(QStringLiteral(":/Image/sixteen/jiazai.gif"), QByteArray(), this);
    setFixedSize(desk.width(), desk.height());
    move(0, 0);
}

// Does nothing while the handler or the browser's widget does not exist yet, which is the case
// when a resize arrives during the web application download.
void Widget::placeBrowser()
{
    if (!m_handler)
        return;
    const auto browser = m_handler->lobbyBrowser();
    if (browser && browser->widget())
        browser->widget()->setGeometry(0, TitleHeight, width(), height() - TitleHeight);
}

void Widget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_pTitle)
        m_pTitle->resize(width(), TitleHeight);
    placeBrowser();
}

// --- page events ---------------------------------------------------------------------------

void Widget::onInvokeMethodNotify(int browserId, int frameId, const QString &method,
                                  const QVariantList &arguments)
{
    // The kind of event is taken from the id inside the arguments, so the frame and the method
    // name play no part in the dispatch.
    Q_UNUSED(frameId);
    Q_UNUSED(method);
    qDebug().noquote() << LogText::of(
        QJsonDocument(QJsonArray::fromVariantList(arguments)).toJson(QJsonDocument::Compact));
    // A message that cannot be read is dropped here, before the stored login or class data is
    // touched.
    const PageEventReader::Message message = PageEventReader::read(arguments);
    if (!message.valid)
        return;
    QJsonObject rest = message.object;
    rest.remove(QStringLiteral("event_id"));
    qDebug().noquote() << LogText::of(QJsonDocument(rest).toJson(QJsonDocument::Compact)) << message.eventId;

    HttpInterFace *api = HttpInterFace::instance();
    ClientConfig *config = ClientConfig::instance();
    const QJsonValue content = message.content();
    // An id without a case of its own ends in default and is ignored.
    switch (PageEventId(message.eventId)) {
    // Stored first, then reloaded, so that the api object already carries the new user when the
    // queued login_web runs.
    case PageEventId::Login:
        PageEventReader::storeLogin(content.toObject(), config);
        PageEventReader::reloadLogin(*api, config);
        qDebug().noquote() << LogText::of(api->name);
        emit sigLoginWeb();
        break;
    case PageEventId::OpenDeviceTest:
        PageEventReader::reloadLogin(*api, config);
        emit sigOpenDevTest();
        break;
    case PageEventId::EnterRoom:
        qDebug() << "enter room";
        // The open class keeps its data: the windows, the exit attendance and the class-over
        // call read it until the class ends.
        if (m_bInClass) {
            qWarning() << "enter room: a class is open, the event is dropped";
            break;
        }
        // Stored before the signal, because the queued enter_room takes the teacher, the
        // courseware list and the class mode from the api object.
        PageEventReader::storeEnterRoom(content.toObject(), *api);
        PageEventReader::reloadLogin(*api, config);
        emit sigEnterRoom();
        break;
    case PageEventId::Logout:
        emit sigLogoutNet();
        break;
    case PageEventId::PlayBack: {
        const QJsonObject object = content.toObject();
        emit sigPlayBack(PageEventReader::toInt(object.value(QLatin1String("id"))),
                         PageEventReader::toInt(object.value(QLatin1String("mode"))));
        break;
    }
    // The lambda holds its own copy of the text, since the message is gone by the time it runs.
    // With this widget as context, Qt drops the call if the widget is destroyed first.
    case PageEventId::TestSubmitted: {
        // The rooms live on the main thread: the answer is handed over after this callback.
        QMetaObject::invokeMethod(
            this, [this, browserId, text = message.text] { handInTest(browserId, text); },
            Qt::QueuedConnection);
        break;
    }
    case PageEventId::ClearCache:
        emit sigClear();
        break;
    case PageEventId::EyeShield:
        qDebug() << "rootObject:" << PageEventReader::toBool(content);
        emit sigOpenEyeShield(
            PageEventReader::toBool(content.toObject().value(QLatin1String("isOpenEyesProtect"))));
        break;
    case PageEventId::Log:
        qDebug().noquote() << "rootObject:" << LogText::of(PageEventReader::toText(content));
        break;
    default:
        break;
    }
}

// Finds the room for a submitted test in two steps: first by the browser the answer came from,
// then by which class is running. If neither matches, the answer is only logged.
void Widget::handInTest(int browserId, const QString &text)
{
    // Just the two seat rooms take tests. Either pointer may be null, as roomWindow makes a window
    // only when its mode is needed.
    const std::initializer_list<SeatRoomBase *> rooms{m_pChatRoomSixTeen, m_pChatRoomLarge};
    // A test window's page: the room that opened the window takes the answer, whether its class
    // still runs or not; it hands it in or tells the student why it could not.
    for (SeatRoomBase *room : rooms) {
        if (room && room->outTestWindow() && room->outTestWindow()->showsBrowser(browserId)) {
            room->submitOutTest(text);
            return;
        }
    }
    // Another page: the seat room whose class runs hands it in, once.
    bool taken = false;
    for (SeatRoomBase *room : rooms) {
        if (room && room->isClassActive()) {
            room->submitOutTest(text);
            taken = true;
        }
    }
    if (!taken)
        qWarning().noquote() << "test submitted with no seat room class running; not sent:"
                             << LogText::of(text, LogText::MessageLength);
}

void Widget::onLoadEnd(int httpStatusCode)
{
    Q_UNUSED(httpStatusCode);
    // Frames report their load ends here too, so url_finished can run more than once for one page.
    StartupPhases::finish("lobby page loaded");
    emit sigUrlFinish();
    // No stored user: the page is told to log out, so that it does not show a user the client does
    // not know.
    if (HttpInterFace::instance()->name.isEmpty())
        runPageScript(LobbyPageCalls::logout());
}

bool Widget::onConsoleMessage(const std::shared_ptr<WebBrowser> &browser, const QString &message,
                              const QString &source, int line)
{
    return false;
}

// --- page calls ----------------------------------------------------------------------------

void Widget::setScriptRunner(ScriptRunner runner)
{
    // Once set, the runner takes the page scripts in place of the browser; handing over an empty
    // one sends them to the browser again.
    m_scriptRunner = std::move(runner);
}

// The single way out for page calls. Without a runner and without a handler the script is silently
// dropped, so callers need not check whether the browser exists.
void Widget::runPageScript(const QString &script)
{
    if (m_scriptRunner) {
        m_scriptRunner(script);
        return;
    }
    if (ZorvanelWebAppHandler *handler = ZorvanelWebAppHandler::instance())
        handler->ExecuteJavaScript(script.toUtf8().toStdString());
}

// In milliseconds. Qt restarts a running timer when its interval changes, so a call during a
// waiting entry begins the wait anew.
void Widget::setEntryTimeout(int ms)
{
    m_pEntryTimer->setInterval(ms);
}

// Tells the page what the lobby is doing: 1 while an entry or the device test is under way, 2
// while clear_cache unpacks, 0 when it is free. A path that sends 1 must lead to a 0 later, or the
// page stays busy.
void Widget::setEnterClassroom(int value)
{
    runPageScript(LobbyPageCalls::isEnterClassroom(value));
}

void Widget::logout_app()
{
    runPageScript(LobbyPageCalls::logout());
}

// A newly loaded page knows nothing of the client's state, so it is set to free before the
// animation call, which carries the installed client version.
void Widget::url_finished()
{
    const QString script = LobbyPageCalls::useAnimation(installedVersion("version"));
    setEnterClassroom(0);
    runPageScript(script);
}

// --- entering a class ----------------------------------------------------------------------

QRect Widget::centredRect(int width, int height) const
{
    // In screen coordinates, because the receivers are windows without a parent. With the lobby at
    // (0, 0) and 1366 x 738 in size, a 358 x 159 notice lands at x = 1008 / 2 = 504 and y = 579 /
    // 2 = 289.
    return QRect(x() + (this->width() - width) / 2, y() + (this->height() - height) / 2, width, height);
}

// The dialog has no parent, so the caller must keep the pointer and delete it. Callers connect
// sigFinished before they start the download, so that an early finish is not missed.
SourceLoadingWidget *Widget::newLoadingDialog()
{
    auto *dialog = new SourceLoadingWidget(nullptr);
    dialog->setWindowTitle(tr("zorvanel"));
    dialog->setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    dialog->setGeometry(centredRect(613, 287));
    dialog->show();
    return dialog;
}

void Widget::enter_room()
{
    // A flag left over from an earlier lost connection would make create_conf_success return
    // early, and the new class would never open.
    m_bRelogin = false;
    // The page event was checked as well, but it is queued: a class may have opened between that
    // check and this slot.
    if (m_bInClass)
        return;
    setEnterClassroom(1);

    HttpInterFace *api = HttpInterFace::instance();
    // No teacher is assigned, so the entry ends with a notice. The page stays at 1 until the user
    // confirms and close_enter_room_hint sends the 0.
    if (api->teacher_id == 0) {
        setEnterClassroom(1);
        if (m_pNoTeacherHint)
            m_pNoTeacherHint->deleteLater();
        m_pNoTeacherHint = new MessageWidget(MessageWidget::Notice, nullptr);
        m_pNoTeacherHint->setGeometry(centredRect(358, 159));
        m_pNoTeacherHint->setWindowTitle(tr("zorvanel"));
        m_pNoTeacherHint->setTitle(tr("Prompt"));
        m_pNoTeacherHint->setContent(tr("No Teacher"));
        m_pNoTeacherHint->setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        m_pNoTeacherHint->show();
        connect(m_pNoTeacherHint, &MessageWidget::sigSureClicked, this, &Widget::close_enter_room_hint);
        return;
    }

    api->bGetGameVersion(6);
    // Kept in a local, so that the decision below rests on the answer to the query just made and
    // not on what a later call leaves in the api object.
    const bool gameBoxNewer = VersionText::isNewer(api->version_value, installedVersion("gameversion"));
    api->bGetQuestionScore();

    // The steps come in a fixed order: game package, courseware, connection. Each finish slot
    // resumes the chain after its own step, so only one download dialog works at a time.
    if (gameBoxNewer) {
        if (m_pGameLoading)
            m_pGameLoading->deleteLater();
        m_pGameLoading = newLoadingDialog();
        connect(m_pGameLoading, &SourceLoadingWidget::sigFinished, this, &Widget::download_game_finish);
        m_pGameLoading->startDistDownload(api->file_url);
        return;
    }
    if (!api->lessonWares.isEmpty()) {
        showCoursewareDialog(true);
        return;
    }
    connectToClass();
}

// With deleteOnClose set, the dialog deletes itself when closed. download_finish and
// create_conf_success test that attribute and call deleteLater only when it is not set.
void Widget::showCoursewareDialog(bool deleteOnClose)
{
    if (m_pClassLoading)
        m_pClassLoading->deleteLater();
    m_pClassLoading = newLoadingDialog();
    if (deleteOnClose)
        m_pClassLoading->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_pClassLoading, &SourceLoadingWidget::sigFinished, this, &Widget::download_finish);
    m_pClassLoading->startCoursewareDownload();
}

// Ends the entry that enter_room stopped for want of a teacher. The pointer is cleared so that the
// next entry does not delete the same notice again.
void Widget::close_enter_room_hint()
{
    setEnterClassroom(0);
    if (m_pNoTeacherHint) {
        m_pNoTeacherHint->close();
        m_pNoTeacherHint->deleteLater();
        m_pNoTeacherHint = nullptr;
    }
}

// The entry goes on whether or not the package arrived; the result only decides if the new version
// is recorded. Courseware comes next if the lesson has some, otherwise the connection.
void Widget::download_game_finish()
{
    setEnterClassroom(1);
    bool succeeded = false;
    if (m_pGameLoading) {
        succeeded = m_pGameLoading->succeeded();
        m_pGameLoading->close();
        m_pGameLoading->deleteLater();
        m_pGameLoading = nullptr;
    }
    HttpInterFace *api = HttpInterFace::instance();
    // Only a package that arrived may be recorded as installed.
    if (succeeded)
        ClientConfig::instance()->writeUpdate(UpdateGroup, QStringLiteral("gameversion"), api->version_value);
    else
        qWarning() << "The game package did not arrive; the installed one stays in use";
    if (!api->lessonWares.isEmpty()) {
        showCoursewareDialog(false);
        return;
    }
    setEnterClassroom(1);
    connectToClass();
}

void Widget::download_finish()
{
    qDebug() << "Widget::download_finish()";
    if (m_pClassLoading) {
        m_pClassLoading->hide();
        m_pClassLoading->close();
        if (!m_pClassLoading->testAttribute(Qt::WA_DeleteOnClose))
            m_pClassLoading->deleteLater();
        // Cleared before connecting, so that create_conf_success does not close the same dialog a
        // second time.
        m_pClassLoading = nullptr;
    }
    connectToClass();
}

// Ends the waiting state, since isEntryWaiting goes by the label. It can be called when nothing
// waits. The movie is only stopped because it is shared by later entries.
void Widget::removeInitLabel()
{
    m_pEntryTimer->stop();
    if (m_pInitLabel) {
        delete m_pInitLabel;
        m_pInitLabel = nullptr;
    }
    if (m_pLoadingMovie)
        m_pLoadingMovie->stop();
}

void Widget::connectToClass()
{
    // A second entry while the first still waits replaces its label rather than stacking another.
    removeInitLabel();
    // From here until removeInitLabel the entry counts as waiting, so a lost connection, a timeout
    // or a refusal will undo it.
    m_pInitLabel = new QLabel(nullptr);
    QFont font(QStringLiteral("微软雅黑"));
    font.setPixelSize(16);
    m_pInitLabel->setFont(font);
    m_pInitLabel->setGeometry(centredRect(154, 132));
    m_pInitLabel->setText(QStringLiteral("ClassRoom Init ......"));
    m_pInitLabel->setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    m_pInitLabel->setAlignment(Qt::AlignCenter);
    m_pInitLabel->setAttribute(Qt::WA_TranslucentBackground);
    m_pInitLabel->show();
    // QLabel drops its text when it gets a movie, so the text above is seen only if there is no
    // movie.
    if (m_pLoadingMovie) {
        m_pInitLabel->setMovie(m_pLoadingMovie);
        m_pLoadingMovie->start();
    }

    // Counted from here rather than from the click: a long download is not a silent server.
    m_pEntryTimer->start();

    HttpInterFace *api = HttpInterFace::instance();
    SocketHandler *socket = SocketHandler::instance();
    socket->connectToServer(api->server_ip, api->cport);
    socket->setIdentity(api->room_channel, QString::number(api->user_id));
}

// The login is sent only here, whatever the signal's name suggests. The acceptance comes back
// separately and runs create_conf_success. This slot also serves a reconnect during an open class.
void Widget::login_im_server()
{
    HttpInterFace *api = HttpInterFace::instance();
    SocketHandler::instance()->sendLogin(QString::number(api->user_id), QStringLiteral("3"), api->name,
                                         QString(), QString::number(api->swid), api->token);
    // While the server answers the login of an entry, the class's window is made (hidden), so that
    // the acceptance only has to open it. Once the login has gone out.
    if (isEntryWaiting()) {
        // Asked again when the timer fires, because the entry may have been undone in between. For
        // a mode without a window roomWindow returns null, which is ignored here and handled in
        // create_conf_success.
        QTimer::singleShot(0, this, [this] {
            if (isEntryWaiting())
                roomWindow(HttpInterFace::instance()->mode);
        });
    }
    // After a reconnect during a class, the login has gone out again, so the notice in whichever
    // windows exist can go.
    if (m_pChatRoomSix)
        m_pChatRoomSix->hideReloginLabel();
    if (m_pChatRoomSixTeen)
        m_pChatRoomSixTeen->hideReloginLabel();
    if (m_pChatRoomLarge)
        m_pChatRoomLarge->hideReloginLabel();
}

// True from connectToClass until the label is removed or the class counts as open.
// create_conf_success sets m_bInClass before it removes the label, so the answer is already false
// while the room is being set up.
bool Widget::isEntryWaiting() const
{
    return !m_bInClass && m_pInitLabel;
}

void Widget::undoEntry(const char *reason)
{
    qWarning().noquote() << QLatin1String(reason) + QLatin1String("; entry undone");
    // Comes first, so that a re_login raised while the connection closes finds no waiting entry
    // and does not undo it a second time.
    removeInitLabel();
    SocketHandler *socket = SocketHandler::instance();
    // The leave message needs the connection, so it goes out before the close.
    socket->sendLeaveRoom();
    socket->closeConnection();
    setEnterClassroom(0);
}

void Widget::re_login()
{
    // Makes the next acceptance a mere reconnect: create_conf_success then leaves the open class
    // as it is. enter_room clears the flag for a new entry.
    m_bRelogin = true;
    // Lost before the server accepted the login: no window will open for this entry, so undo it
    // instead of leaving the waiting label up and the page busy.
    if (isEntryWaiting())
        undoEntry("The message server connection dropped before the class was entered");
}

void Widget::entry_timed_out()
{
    if (isEntryWaiting())
        undoEntry("The message server did not accept the login in time");
}

void Widget::login_refused(int code)
{
    // Result codes that arrive outside a waiting entry are ignored, so they cannot tear down a
    // class that is already open.
    if (!isEntryWaiting())
        return;
    qWarning() << "The message server answered the login with result" << code;
    undoEntry("The message server did not accept the login");
}

void Widget::create_conf_success()
{
    qDebug() << "create_conf_success()";
    if (m_pClassLoading) {
        m_pClassLoading->close();
        if (!m_pClassLoading->testAttribute(Qt::WA_DeleteOnClose))
            m_pClassLoading->deleteLater();
        m_pClassLoading = nullptr;
    }
    // After a reconnect the window, channel and clock of the class are still there, so nothing is
    // set up twice.
    if (m_bRelogin)
        return;
    m_pEntryTimer->stop(); // accepted: the blocking calls below do not count against the entry

    HttpInterFace *api = HttpInterFace::instance();
    const int mode = api->mode;
    // Checked before anything is opened, because roomWindow returns null for other modes and the
    // pointer is used unchecked below. Mode 3, for example, ends in undoEntry.
    if (mode != 1 && mode != 2 && mode != 6 && mode != 7) {
        qWarning() << "Class mode" << mode << "has no classroom window";
        undoEntry("No classroom window for the class mode");
        return;
    }

    // Set ahead of the calls below: from now on the entry no longer waits, so a dropped connection
    // does not undo it, and further enter-room events are dropped.
    m_bInClass = true;
    api->bSaveEnterAttendance(api->class_id, mode);

    // Normally the hidden window that login_im_server prepared; if that has not happened yet, it
    // is made now.
    ClassRoomBase *room = roomWindow(mode);
    room->connectServiceSignals();
    if (mode == 7)
        m_pChatRoomLarge->initLocalSeat();
    else if (mode == 6)
        m_pChatRoomSixTeen->joinChannel();
    else
        m_pChatRoomSix->joinChannel();
    room->initBoardState(api->lesson_id);
    room->startClassClock(int(api->getServerTime()), api->start_time);
    // The window is reused for later classes. A doubled connection would run end_room twice for
    // one class end.
    connect(room, &ClassRoomBase::sigEndClass, this, &Widget::end_room, Qt::UniqueConnection);
    connect(room, &ClassRoomBase::sigOtherLogin, this, &Widget::other_login, Qt::UniqueConnection);
    m_pOpenRoom = room;
    // A copy, so that end_room reports the class that was opened even if the api object holds
    // another id by then.
    m_iOpenClassId = api->class_id;
    removeInitLabel();
    room->show();
    room->showNormal();

    // The page is free again although the class is open; m_bInClass is what keeps a second entry
    // out.
    setEnterClassroom(0);

    ClientConfig *config = ClientConfig::instance();
    // Versions "1.2" and "3.4" are sent as "1.2_3.4". Both go into one arg() call, so a percent
    // sign in the first is not taken for a place marker.
    api->PostDeviceInfo(
        QStringLiteral("%1_%2").arg(installedVersion("version"), installedVersion("classversion")),
        config->audioInfo(), config->cameraInfo(), config->micInfo(), QString(), QString(), QString(),
        QString(), api->class_id);
}

// Makes each window on first use and keeps it until the destructor. Modes 1 and 2 share one
// window, 6 and 7 have their own, and other modes give null.
ClassRoomBase *Widget::roomWindow(int mode)
{
    if (mode == 1 || mode == 2) {
        if (!m_pChatRoomSix) {
            m_pChatRoomSix = new ChatRoomSix(nullptr);
            m_pChatRoomSix->hide();
        }
        return m_pChatRoomSix;
    }
    if (mode == 6) {
        if (!m_pChatRoomSixTeen) {
            m_pChatRoomSixTeen = new ChatRoomSixTeen(m_iDpi, nullptr);
            m_pChatRoomSixTeen->hide();
        }
        return m_pChatRoomSixTeen;
    }
    if (mode == 7) {
        if (!m_pChatRoomLarge) {
            m_pChatRoomLarge = new ChatRoomLarge(m_iDpi, nullptr);
            m_pChatRoomLarge->hide();
        }
        return m_pChatRoomLarge;
    }
    return nullptr;
}

// --- leaving a class -----------------------------------------------------------------------

void Widget::leaveClassServices()
{
    // Leaves the media channel, then tells the message server, then closes the connection that
    // carried that message. Clearing m_bInClass afterwards lets the next entry in.
    AgoraRtcEngineInterface::instance()->exitChannel();
    SocketHandler *socket = SocketHandler::instance();
    socket->sendLeaveRoom();
    socket->closeConnection();
    m_bInClass = false;
    setEnterClassroom(0);
}

// Takes the pointer out and disconnects before closing, so that a signal sent by the closing
// window cannot start end_room again. The window is closed, not deleted, and serves the next class
// of its kind.
void Widget::closeOpenRoom()
{
    ClassRoomBase *room = m_pOpenRoom;
    m_pOpenRoom = nullptr;
    if (!room)
        return;
    if (room == m_pChatRoomLarge)
        qDebug() << "m_pChatRoomLarge close;";
    disconnect(room, &ClassRoomBase::sigEndClass, this, &Widget::end_room);
    disconnect(room, &ClassRoomBase::sigOtherLogin, this, &Widget::other_login);
    room->close();
}

// Both kinds of leaving come through here. Only a class that is over is reported to the page, with
// its id and points; otherwise the room just closes.
void Widget::end_room(bool bClassOver, int iPoint)
{
    leaveClassServices();
    if (bClassOver)
        runPageScript(LobbyPageCalls::classOver(m_iOpenClassId, iPoint));
    closeOpenRoom();
}

// The account was used elsewhere, so the page is logged out as well. For the large-class window
// leaveClassServices runs here and again in end_room, so its steps must bear repetition.
void Widget::other_login()
{
    leaveClassServices();
    // The large-class window leaves by itself right after this signal; its sigEndClass, still
    // connected, then closes it through end_room.
    if (m_pOpenRoom && m_pOpenRoom != m_pChatRoomLarge)
        closeOpenRoom();
    runPageScript(LobbyPageCalls::logout());
}

// --- pop-ups, cache, eye protection ----------------------------------------------------------

void Widget::login_web()
{
    // The device test opens by itself on the first login. A missing or non-numeric setting
    // converts to 0 and counts as a first login too.
    ClientConfig *config = ClientConfig::instance();
    if (config->readSetting(QStringLiteral("CLIENT"), QStringLiteral("isfirstlogin")).toInt() == 0) {
        open_dev_test();
        config->writeSetting(QStringLiteral("CLIENT"), QStringLiteral("isfirstlogin"), QStringLiteral("1"));
    }
}

QWidget *Widget::createDeviceDetection()
{
    return new DeviceDetectionWidget(nullptr);
}

void Widget::open_dev_test()
{
    if (m_bPopupOpen)
        return;
    QWidget *wizard = createDeviceDetection();
    if (!wizard)
        return;
    // Sent only once a wizard exists; a null from createDeviceDetection would otherwise leave the
    // page busy with nothing to close.
    setEnterClassroom(1);
    m_bPopupOpen = true;
    m_pDeviceDetection = wizard;
    wizard->move(x(), y());
    wizard->show();
    // Connected by name, because the pointer is a plain QWidget, which declares neither signal.
    // Renaming either signal in the wizard would fail at run time, not when building.
    connect(wizard, SIGNAL(sigAgain()), this, SLOT(test_again()));
    connect(wizard, SIGNAL(sigClose()), this, SLOT(close_dev_test()));
    // Closed by the window system rather than by its own buttons: the lobby is free again.
    connect(wizard, &QObject::destroyed, this, [this] {
        m_bPopupOpen = false;
        setEnterClassroom(0);
    });
}

void Widget::close_dev_test()
{
    m_bPopupOpen = false;
    setEnterClassroom(0);
    // The disconnect also removes the destroyed handler. Otherwise the old wizard's delayed
    // deletion would clear m_bPopupOpen while test_again already shows a new one.
    if (QWidget *wizard = m_pDeviceDetection) {
        m_pDeviceDetection = nullptr;
        // The wizard may be the sender: it goes once its signal has returned.
        disconnect(wizard, nullptr, this, nullptr);
        wizard->close();
        wizard->deleteLater();
    }
}

// Closes first, because open_dev_test returns at once while m_bPopupOpen is set.
void Widget::test_again()
{
    close_dev_test();
    open_dev_test();
}

QString Widget::videoHost()
{
    const QString host =
        ClientConfig::instance()->readSetting(QStringLiteral("CLIENT"), QStringLiteral("videoHost"));
    if (!host.isEmpty())
        return host;
    return QUrl(HttpInterFace::instance()->apiBase()).authority();
}

// Mode 1 selects the 1V1 folder, any other mode 1V6. Id 42 gives /VOD/1V1/42.mp4 for mode 1 and
// /VOD/1V6/42.mp4 for mode 2.
QString Widget::playBackUrl(const QString &host, int id, int mode)
{
    return QStringLiteral("http://") + host +
           (mode == 1 ? QStringLiteral("/VOD/1V1/") : QStringLiteral("/VOD/1V6/")) + QString::number(id) +
           QStringLiteral(".mp4");
}

// Playback uses two separate top-level windows, a frame with title and close button and the player
// on top of it. close_video_player takes both down together.
void Widget::play_back(int id, int mode)
{
    if (m_bPopupOpen)
        return;
    m_bPopupOpen = true;
    const QString url = playBackUrl(videoHost(), id, mode);
    qDebug().noquote() << "play back" << LogText::of(url);

    m_pPlayBackFrame = new RoundWidget(nullptr);
    m_pPlayBackFrame->setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    m_pPlayBackFrame->setWindowTitle(tr("zorvanel"));
    m_pPlayBackFrame->setGeometry(centredRect(800, 500));
    m_pPlayBackFrame->show();
    m_pPlayBackFrame->setTitle(tr("playback"));

    m_pPlayBackClose = new QPushButton(m_pPlayBackFrame);
    // 770 + 30 = 800, so the button sits flush with the right edge of the 800 pixel frame.
    m_pPlayBackClose->setGeometry(770, 5, 30, 30);
    m_pPlayBackClose->setFlat(true);
    m_pPlayBackClose->setStyleSheet(
        QStringLiteral("QPushButton{border-image: url(:/Image/player/icon_close.png);border: none;}"));
    m_pPlayBackClose->show();

    const QRect desk = availableGeometry();
    m_pVideoPlayer = new VideoPlayer(nullptr);
    m_pVideoPlayer->setWindowTitle(tr("zorvanel"));
    // On a 1366 x 738 desktop x is 328 - 7.5, cut to 320, and y is 159 + 10 = 169. The frame,
    // centred over a lobby of that size, starts at (283, 119), so the picture lies inside it and
    // below its title.
    m_pVideoPlayer->setGeometry(int((desk.width() - 710) / 2 - 7.5), (desk.height() - 420) / 2 + 10, 710,
                                420);
    m_pVideoPlayer->openMedia(url);
    m_pVideoPlayer->show();

    connect(m_pPlayBackClose, &QPushButton::clicked, this, &Widget::close_video_player);
    connect(m_pVideoPlayer, &VideoPlayer::sigClose, this, &Widget::close_video_player);
}

// Reached from the frame's button and from the player's own close. A second call finds null
// pointers and does nothing more.
void Widget::close_video_player()
{
    m_bPopupOpen = false;
    RoundWidget *frame = m_pPlayBackFrame;
    VideoPlayer *player = m_pVideoPlayer;
    // Forgotten first: closing the player reports sigClose, which comes back here.
    m_pPlayBackFrame = nullptr;
    m_pVideoPlayer = nullptr;
    m_pPlayBackClose = nullptr;
    if (player) {
        disconnect(player, nullptr, this, nullptr);
        player->close();
        // The player or the frame's button may be the sender.
        player->deleteLater();
    }
    if (frame) {
        frame->close();
        frame->deleteLater();
    }
}

void Widget::clear_cache()
{
    // The page is told 2 for as long as the unpacking takes and is set free afterwards.
    setEnterClassroom(2);
    LocalWebApp::restore();
    setEnterClassroom(0);
}

// Applies the filter and saves the choice, which init reads at the next start. closeEvent calls
// EyeShield::apply directly instead, so that quitting does not overwrite the saved choice.
void Widget::open_eyeshield(bool open)
{
    EyeShield::apply(this, open);
    ClientConfig::instance()->writeSetting(QStringLiteral("CLIENT"), QStringLiteral("openEye"),
                                           open ? QStringLiteral("1") : QStringLiteral("0"));
}

// --- window --------------------------------------------------------------------------------

void Widget::max_clicked(bool checked)
{
    if (checked)
        showMaximized();
    else
        showNormal();
}

// The browsers are asked to close before the runtime goes down. During the web application
// download there are none, so only the runtime is shut down.
void Widget::shutDownBrowser()
{
    if (!m_bDistDownloading) {
        if (ZorvanelWebAppHandler *handler = ZorvanelWebAppHandler::instance())
            handler->CloseAllBrowsers(false);
    }
    WebRuntime::shutdown();
}

// Must run before shutDownBrowser, since both branches still send the page a script and leave the
// message server.
void Widget::leaveBeforeQuit()
{
    if (m_bInClass && m_pOpenRoom) {
        qDebug() << "Quitting during a class: leaving it first";
        // The room's own leave: exit attendance, then end_room (leave frame, channel, page).
        m_pOpenRoom->sure_btn_clicked();
    } else if (isEntryWaiting()) {
        undoEntry("Quitting while the entry waits for the message server");
    }
}

void Widget::close_clicked()
{
    // Set first, because close() below enters closeEvent, which would otherwise leave the class
    // and shut the browser down a second time.
    m_bClosing = true;
    leaveBeforeQuit();
    shutDownBrowser();
    close();
    QCoreApplication::quit();
}

void Widget::closeEvent(QCloseEvent *event)
{
    // Not set when the window is closed by the system rather than by the title bar's button;
    // closeEvent then does the steps of close_clicked itself.
    if (!m_bClosing)
        leaveBeforeQuit();
    m_bInClass = false;
    // Takes the filter off on both ways of closing.
    EyeShield::apply(this, false);
    if (!m_bClosing) {
        shutDownBrowser();
        QCoreApplication::quit();
    }
    event->accept();
}

void Widget::mousePressEvent(QMouseEvent *event)
{
    if (!m_bPopupOpen) {
        m_bMousePressed = true;
        // The cursor's distance from the window's corner, kept for the whole drag. Pressed at
        // (140, 60) with the window at (100, 50) it is (40, 10); a cursor at (160, 70) then puts
        // the corner at (120, 60).
        m_dragOffset = event->globalPos() - pos();
    }
    QWidget::mousePressEvent(event);
}

void Widget::mouseMoveEvent(QMouseEvent *event)
{
    if (m_bMousePressed && event->buttons() != Qt::NoButton &&
        (event->globalPos() - m_dragOffset).manhattanLength() > QApplication::startDragDistance())
        move(event->globalPos() - m_dragOffset);
    QWidget::mouseMoveEvent(event);
}

void Widget::mouseReleaseEvent(QMouseEvent *event)
{
    m_bMousePressed = false;
    QWidget::mouseReleaseEvent(event);
}
