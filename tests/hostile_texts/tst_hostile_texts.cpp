#include "FolderWatch.h"
#include "Watchdog.h"
#include "activities/AnswerHintPage.h"
#include "activities/AnswerHintPageBigClass.h"
#include "activities/GeneralListWidget.h"
#include "activities/HelpWidget.h"
#include "activities/OptionWidget.h"
#include "activities/OptionWidgetBigClass.h"
#include "activities/PrimerTestWidget.h"
#include "activities/QuestionHelpWidget.h"
#include "activities/ResponderWidget.h"
#include "app/ClientConfig.h"
#include "app/HttpInterFace.h"
#include "app/SocketHandler.h"
#include "lobby/PageEventReader.h"
#include "lobby/dialogs/CustomTitle.h"
#include "lobby/dialogs/MessageWidget.h"
#include "lobby/dialogs/RoundWidget.h"
#include "media/AgoraRtcEngineInterface.h"
#include "media/StudentHeaderWidget.h"
#include "media/VideoWidget.h"
#include "rooms/large/ChatRoomLarge.h"
#include "rooms/sixteen/ChatRoomSixTeen.h"
#include "rooms/small/ChatRoomSix.h"
#include "tools/localservice/ApiService.h"
#include "tools/localservice/LocalService.h"
#include "tools/localservice/MessageServer.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListView>
#include <QLoggingCategory>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

#include <memory>
#include <type_traits>

#include <sys/stat.h>

// Texts from outside the program, made to be misread (markup that names a named pipe, /dev/zero
// or a picture file to load, tables nested 60 deep, a link, bold, character references, 100,000
// characters, right-to-left marks, an embedded NUL), fed the way each arrives: the message server's member
// lists and room messages, the service's HTTP replies, the lobby page's events and the settings file. Every
// widget that shows one shows it as it stands; no file is opened and the event loop keeps turning.
class TestHostileTexts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void memberLists_data();
    void memberLists();
    void roomMessages_data();
    void roomMessages();
    void apiReplies_data();
    void apiReplies();
    void pageEvents_data();
    void pageEvents();
    void lobbyDialogs_data();
    void lobbyDialogs();

private:
    void hostileRows();
    template <class Room> Room *keep(Room *room);
    // A classroom window as the lobby opens it for a class: in its channel, shown.
    template <class Room> Room *enter(Room *room);
    int session() const;
    void deliverMembers(const QJsonArray &members);
    void deliverJoin(const QJsonObject &member);
    void deliverRoomMessage(const QString &domain, const QString &command, const QJsonObject &content);
    // The teacher opens a card whose right answer is not A; the student answers A.
    template <class Card, class Result>
    void verifyRightAnswerShown(QWidget *room, const QString &rightAnswer);
    // The login and enter-room events of the lobby page, as the lobby stores them.
    void storeLobbyEvents(const QString &text);
    // Everything painted, then: no label reads markup, the folder untouched, the loop turning.
    void verifyNothingInterpreted();

    QTemporaryDir m_dir;
    QString m_pipe;
    QString m_picture;
    QVector<QPair<QByteArray, QString>> m_texts;
    LocalService m_service;
    std::unique_ptr<FolderWatch> m_watch;
    Watchdog m_watchdog;
    QList<QPointer<QWidget>> m_windows;
};

namespace {

const int kOwnId = 4242;
const int kOwnUserId = 5151;
const int kTeacherId = 9001;
const int kTeacherUserId = 77;
const QChar Ellipsis(0x2026);

// A text for a failure message: short, with its control characters visible.
QString shortly(const QString &text)
{
    QString out;
    for (const QChar c : text.left(60))
        out += c.unicode() < 0x20 ? QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'))
                                  : QString(c);
    return text.size() > 60 ? out + QStringLiteral("... (%1 characters)").arg(text.size()) : out;
}

QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QString where(const QWidget *widget)
{
    QStringList path;
    for (const QWidget *w = widget; w; w = w->parentWidget())
        path.prepend(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                               : w->objectName());
    return path.join(QLatin1Char('/'));
}

// The label's text is `expected`, whole or cut at its end by an ellipsis (the seat and teacher
// names are elided to their width).
bool showsWholeOrCut(const QString &shown, const QString &expected)
{
    return shown == expected ||
           (shown.size() > 1 && shown.endsWith(Ellipsis) && expected.startsWith(shown.chopped(1)));
}

// What is wrong with the way the label shows `expected`: nothing when it shows it as it stands.
QString literalProblem(const QLabel *label, const QString &expected)
{
    if (!label)
        return QStringLiteral("no label");
    if (label->textFormat() != Qt::PlainText)
        return QStringLiteral("%1 is not plain text (format %2)").arg(where(label)).arg(label->textFormat());
    if (!showsWholeOrCut(label->text(), expected))
        return QStringLiteral("%1 shows '%2', not '%3'")
            .arg(where(label), shortly(label->text()), shortly(expected));
    return QString();
}

#define VERIFY_SHOWN(label, expected)                                                                        \
    do {                                                                                                     \
        const QString problem_ = literalProblem((label), (expected));                                        \
        QVERIFY2(problem_.isEmpty(), qPrintable(problem_));                                                  \
    } while (false)

// The labels under root that show `expected`.
QList<QLabel *> labelsShowing(const QWidget *root, const QString &expected)
{
    QList<QLabel *> found;
    const auto labels = root->findChildren<QLabel *>();
    for (QLabel *label : labels) {
        if (showsWholeOrCut(label->text(), expected))
            found << label;
    }
    return found;
}

// A label of one of root's children, both by object name.
QLabel *partOf(const QWidget *root, const char *child, const char *label)
{
    const auto *widget = root->findChild<QWidget *>(QLatin1String(child));
    return widget ? widget->findChild<QLabel *>(QLatin1String(label)) : nullptr;
}

// Every label of the program that would read its text as markup.
QStringList markupReaders()
{
    QStringList found;
    const auto widgets = QApplication::allWidgets();
    for (QWidget *widget : widgets) {
        const auto *label = qobject_cast<QLabel *>(widget);
        if (!label)
            continue;
        const Qt::TextFormat format = label->textFormat();
        if (format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(label->text())))
            found << QStringLiteral("%1 '%2'").arg(where(label), shortly(label->text()));
    }
    return found;
}

// The text a tool tip shows.
QString toolTipShown(const QString &toolTip)
{
    if (!Qt::mightBeRichText(toolTip))
        return toolTip;
    QTextDocument document;
    document.setHtml(toolTip);
    return document.toPlainText();
}

template <class T> T *only(const QWidget *root)
{
    const QList<T *> found = root->findChildren<T *>();
    return found.size() == 1 ? found.first() : nullptr;
}

QJsonObject student(const QString &userId, const QString &name, const QString &agoraId)
{
    return QJsonObject{{QStringLiteral("id"), userId},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("agoraId"), agoraId},
                       {QStringLiteral("role"), QJsonArray{QStringLiteral("STUDENT")}}};
}

void settle()
{
    QTest::qWait(20);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

void TestHostileTexts::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    QVERIFY(m_dir.isValid());
    // The settings files and the pages' folder of this run.
    QDir::setCurrent(m_dir.path());
    const QString config = m_dir.filePath(QStringLiteral("config"));
    QVERIFY(QDir().mkpath(config));
    qputenv("XDG_CONFIG_HOME", config.toUtf8());

    // A named pipe that nobody writes (opening it to read blocks) and a picture, in a folder that
    // only the texts name.
    const QString bait = m_dir.filePath(QStringLiteral("bait"));
    QVERIFY(QDir().mkpath(bait));
    m_pipe = QDir(bait).filePath(QStringLiteral("pipe"));
    QCOMPARE(mkfifo(QFile::encodeName(m_pipe).constData(), 0600), 0);
    m_picture = QDir(bait).filePath(QStringLiteral("picture.png"));
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(m_picture));
    m_watch = std::make_unique<FolderWatch>(bait);
    QVERIFY(m_watch->isWatching());

    m_texts = {
        {"img of a named pipe", QStringLiteral("<img src=\"%1\">").arg(m_pipe)},
        {"img of a picture file", QStringLiteral("Ann<img src=\"%1\">").arg(m_picture)},
        {"img of /dev/zero", QStringLiteral("<img src=\"/dev/zero\">")},
        {"60 nested tables", QStringLiteral("<table><tr><td>").repeated(60) + QStringLiteral("deep") +
                                 QStringLiteral("</td></tr></table>").repeated(60)},
        {"link", QStringLiteral("<a href=\"evil.html\">open me</a>")},
        {"bold", QStringLiteral("<b>Bo</b> & Co")},
        {"character references", QStringLiteral("&lt;b&gt;Bo&amp;Co")},
        {"100,000 characters", QStringLiteral("long ").repeated(20000)},
        {"right-to-left marks", QStringLiteral("\u202Eevil\u202C \u200Fname\u200E")},
        {"embedded NUL", QStringLiteral("nul") + QChar(0) + QStringLiteral("<b>after</b>")},
    };

    QVERIFY(m_service.startHttpServer(0));
    HttpInterFace::instance()->setApiBase(QStringLiteral("http://127.0.0.1:%1").arg(m_service.httpPort()));
    QVERIFY(m_service.startMessageServer(0));
    AgoraRtcEngineInterface::instance()->initialize();
    SocketHandler *socket = SocketHandler::instance();
    QSignalSpy connected(socket, &SocketHandler::sigLoginSuccess);
    socket->connectToServer(QStringLiteral("127.0.0.1"), QString::number(m_service.messagePort()));
    QTRY_COMPARE(connected.size(), 1);
}

void TestHostileTexts::init()
{
    HttpInterFace *data = HttpInterFace::instance();
    data->swid = kOwnId;
    data->user_id = kOwnUserId;
    data->name = QStringLiteral("Mia");
    data->class_id = 31;
    data->mode = 6;
    data->paper_id_enter_lesson = 66;
    data->teacher = RoomUser{kTeacherId, kTeacherUserId, 0, QStringLiteral("Ms Lee")};
    data->parent_class_teacher = RoomUser{9002, 78, 0, QStringLiteral("Mr Ode")};
    data->agora_token = QStringLiteral("token");
    data->channel = QStringLiteral("ch-31");
    data->enterRoomUsers = {RoomUser{101, 1, 0, QStringLiteral("pupil")},
                            RoomUser{kOwnId, kOwnUserId, 0, QStringLiteral("Mia")}};
    data->users.clear();
    m_service.apiService()->reset();
    m_watch->touched();
    m_watchdog.arm(QByteArray(QTest::currentTestFunction()) + " \"" + QTest::currentDataTag() + '"', 30);
}

void TestHostileTexts::cleanup()
{
    for (const QPointer<QWidget> &window : qAsConst(m_windows)) {
        if (window) {
            window->close();
            delete window;
        }
    }
    m_windows.clear();
    AgoraRtcEngineInterface::instance()->exitChannel();
    settle();
    m_watchdog.disarm();
}

void TestHostileTexts::hostileRows()
{
    QTest::addColumn<QString>("text");
    for (const auto &row : qAsConst(m_texts))
        QTest::newRow(row.first.constData()) << row.second;
}

template <class Room> Room *TestHostileTexts::keep(Room *room)
{
    m_windows << room;
    return room;
}

template <class Room> Room *TestHostileTexts::enter(Room *room)
{
    keep(room);
    room->connectServiceSignals();
    if constexpr (std::is_same_v<Room, ChatRoomLarge>)
        room->initLocalSeat();
    else
        room->joinChannel();
    room->initBoardState(8);
    room->show();
    settle();
    return room;
}

int TestHostileTexts::session() const
{
    const QList<int> ids = m_service.messageServer()->sessionIds();
    return ids.isEmpty() ? 0 : ids.last();
}

void TestHostileTexts::deliverMembers(const QJsonArray &members)
{
    QSignalSpy delivered(SocketHandler::instance(), &SocketHandler::sigRoomMember);
    m_service.messageServer()->sendFrame(
        session(), SocketMsgType::MemberEvent,
        {{1, QString::fromUtf8(QJsonDocument(members).toJson(QJsonDocument::Compact))}});
    QTRY_COMPARE(delivered.size(), 1);
    settle();
}

void TestHostileTexts::deliverJoin(const QJsonObject &member)
{
    QSignalSpy delivered(SocketHandler::instance(), &SocketHandler::sigUserJoin);
    m_service.messageServer()->sendFrame(session(), SocketMsgType::MemberEvent, {{11, compact(member)}});
    QTRY_COMPARE(delivered.size(), 1);
    settle();
}

void TestHostileTexts::deliverRoomMessage(const QString &domain, const QString &command,
                                          const QJsonObject &content)
{
    QSignalSpy delivered(SocketHandler::instance(), &SocketHandler::sigReceiveMessage);
    const QJsonObject message{{QStringLiteral("domain"), domain},
                              {QStringLiteral("command"), command},
                              {QStringLiteral("content"), content}};
    m_service.messageServer()->sendFrame(session(), SocketMsgType::RoomMessage, {{1, compact(message)}});
    QTRY_COMPARE(delivered.size(), 1);
    settle();
}

void TestHostileTexts::storeLobbyEvents(const QString &text)
{
    // Login: the account, through "setting.ini".
    PageEventReader::storeLogin(QJsonObject{{QStringLiteral("swid"), kOwnId},
                                            {QStringLiteral("user_id"), kOwnUserId},
                                            {QStringLiteral("token"), QStringLiteral("t")},
                                            {QStringLiteral("name"), text}},
                                ClientConfig::instance());
    HttpInterFace *data = HttpInterFace::instance();
    PageEventReader::reloadLogin(*data, ClientConfig::instance());
    // Enter room: the class, its roster and its teachers.
    const auto user = [](int id, int userId, const QString &name) {
        return QJsonObject{{QStringLiteral("id"), id},
                           {QStringLiteral("user_id"), userId},
                           {QStringLiteral("user_name"), name}};
    };
    const QJsonObject room{
        {QStringLiteral("channel"), QStringLiteral("ch-31")},
        {QStringLiteral("agora_token"), QStringLiteral("token")},
        {QStringLiteral("users"), QJsonArray{user(101, 1, text), user(kOwnId, kOwnUserId, text)}},
        {QStringLiteral("teacher"), user(kTeacherId, kTeacherUserId, text)},
        {QStringLiteral("parent_class_teacher"), user(9002, 78, text)}};
    PageEventReader::storeEnterRoom(
        QJsonObject{{QStringLiteral("class_id"), 31},
                    {QStringLiteral("mode"), 6},
                    {QStringLiteral("resource"), QJsonObject{{QStringLiteral("classRoomInfo"), room}}}},
        *data);
}

void TestHostileTexts::verifyNothingInterpreted()
{
    // Painting lays every shown text out; a label reading markup would load its pictures here.
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (window->isVisible())
            window->grab();
    }
    const auto widgets = QApplication::allWidgets();
    for (QWidget *widget : widgets) {
        if (qobject_cast<QLabel *>(widget))
            widget->grab();
    }
    const QStringList readers = markupReaders();
    QVERIFY2(readers.isEmpty(), qPrintable(readers.join(QLatin1Char('\n'))));
    bool turned = false;
    QTimer::singleShot(0, this, [&turned] { turned = true; });
    QTRY_VERIFY_WITH_TIMEOUT(turned, TestWait);
    const QStringList touched = m_watch->touched();
    QVERIFY2(touched.isEmpty(), qPrintable(QStringLiteral("opened: ") + touched.join(QLatin1String(", "))));
}

// --- member lists ---------------------------------------------------------------------------------

void TestHostileTexts::memberLists_data()
{
    hostileRows();
}

void TestHostileTexts::memberLists()
{
    QFETCH(QString, text);

    // The sixteen-seat room: a listed classmate (first in the roster) and one who joins later.
    ChatRoomSixTeen *sixteen = enter(new ChatRoomSixTeen(96));
    deliverMembers(
        QJsonArray{student(QStringLiteral("1"), text, QStringLiteral("101")),
                   student(QStringLiteral("2"), QStringLiteral("pupil 2"), QStringLiteral("102"))});
    deliverJoin(student(QStringLiteral("3"), text, QStringLiteral("103")));
    // The seat name: the place in the roster, a space and the name; no place for one not in it.
    const QMap<uid_t, QString> seatNames{{101, QStringLiteral("1 ") + text},
                                         {103, QStringLiteral(" ") + text}};
    QStringList named;
    const auto seats = sixteen->findChildren<StudentHeaderWidget *>();
    for (StudentHeaderWidget *seat : seats) {
        if (!seatNames.contains(seat->uid()))
            continue;
        const QString expected = seatNames.value(seat->uid());
        const auto *label = seat->findChild<QLabel *>(QStringLiteral("StudentHeaderWidget_Name"));
        VERIFY_SHOWN(label, expected);
        // A name cut to the seat's width has the whole name as its tool tip.
        if (label->text() != expected)
            QCOMPARE(toolTipShown(label->toolTip()), expected);
        named << QString::number(seat->uid());
    }
    named.sort();
    QCOMPARE(named, QStringList({"101", "103"}));

    // The race's winner, the student called to the stage and the star ranking show the name too.
    deliverRoomMessage(QStringLiteral("responder"), QStringLiteral("result"), {{QStringLiteral("uid"), 101}});
    auto *race = only<ResponderWidget>(sixteen);
    QVERIFY(race);
    const QList<QLabel *> winner = labelsShowing(race, text);
    QCOMPARE(winner.size(), 1);
    VERIFY_SHOWN(winner.first(), text);

    deliverRoomMessage(QStringLiteral("rostrum"), QStringLiteral("up"), {{QStringLiteral("uid"), 101}});
    VERIFY_SHOWN(partOf(sixteen, "ChatRoomSixTeen_StageVideo", "VideoWidget_Name"), text);

    deliverRoomMessage(QStringLiteral("reward_statistics"), QStringLiteral("open"),
                       {{QStringLiteral("iCurrentIndex"), 0}});
    auto *ranking = only<GeneralListWidget>(sixteen);
    QVERIFY(ranking);
    auto *table = ranking->findChild<QTableView *>(QStringLiteral("GeneralTableView"));
    QVERIFY(table);
    QStringList names;
    for (int row = 0; row < table->model()->rowCount(); ++row)
        names << table->model()->index(row, 2).data().toString();
    QVERIFY2(names.contains(QStringLiteral("1 ") + text), qPrintable(shortly(names.join(QLatin1Char('|')))));

    // The small-class room: the tiles' names are the roster number by RTC id (0 when not there).
    ChatRoomSix *small = enter(new ChatRoomSix);
    deliverMembers(QJsonArray{student(QStringLiteral("1"), text, QStringLiteral("101"))});
    deliverJoin(student(QStringLiteral("3"), text, QStringLiteral("103")));
    const QMap<uid_t, QString> tileNames{{101, QStringLiteral("1 ") + text},
                                         {103, QStringLiteral("0 ") + text}};
    QStringList tiles;
    const auto videos = small->findChildren<VideoWidget *>();
    for (VideoWidget *tile : videos) {
        if (!tile->isOccupied() || !tileNames.contains(tile->uid()))
            continue;
        VERIFY_SHOWN(tile->findChild<QLabel *>(QStringLiteral("VideoWidget_Name")),
                     tileNames.value(tile->uid()));
        tiles << QString::number(tile->uid());
    }
    tiles.sort();
    QCOMPARE(tiles, QStringList({"101", "103"}));

    verifyNothingInterpreted();
}

// --- room messages ----------------------------------------------------------------------------------

template <class Card, class Result>
void TestHostileTexts::verifyRightAnswerShown(QWidget *room, const QString &rightAnswer)
{
    deliverRoomMessage(QStringLiteral("i-clicker"), QStringLiteral("open"),
                       {{QStringLiteral("optioncount"), 4}, {QStringLiteral("rightanswer"), rightAnswer}});
    auto *card = only<Card>(room);
    QVERIFY(card);
    card->answer_btn_clicked(0);
    card->sure_btn_clicked();
    QTRY_VERIFY(only<Result>(room));
    const QList<QLabel *> answer = labelsShowing(only<Result>(room), rightAnswer);
    QCOMPARE(answer.size(), 1);
    VERIFY_SHOWN(answer.first(), rightAnswer);
    QVERIFY(answer.first()->isVisibleTo(only<Result>(room)));
}

void TestHostileTexts::roomMessages_data()
{
    hostileRows();
}

void TestHostileTexts::roomMessages()
{
    QFETCH(QString, text);
    // The teacher's right answer in the answer card's result, after a wrong answer: in the
    // sixteen-seat and the large class.
    verifyRightAnswerShown<OptionWidget, AnswerHintPage>(enter(new ChatRoomSixTeen(96)), text);
    if (QTest::currentTestFailed())
        return;
    verifyRightAnswerShown<OptionWidgetBigClass, AnswerHintPageBigClass>(enter(new ChatRoomLarge(96)), text);
    if (QTest::currentTestFailed())
        return;

    // The team contest's scores, "red:blue", as the teacher's side writes them.
    ChatRoomSix *small = enter(new ChatRoomSix);
    deliverRoomMessage(QStringLiteral("pk"), QStringLiteral("score"),
                       {{QStringLiteral("score"), text + QStringLiteral(":7")}});
    VERIFY_SHOWN(small->findChild<QLabel *>(QStringLiteral("ChatRoomSix_RedScore")), text);
    VERIFY_SHOWN(small->findChild<QLabel *>(QStringLiteral("ChatRoomSix_BlueScore")), QStringLiteral("7"));

    verifyNothingInterpreted();
}

// --- the service's replies ----------------------------------------------------------------------

void TestHostileTexts::apiReplies_data()
{
    hostileRows();
}

void TestHostileTexts::apiReplies()
{
    QFETCH(QString, text);
    ApiService *api = m_service.apiService();

    // The help pop-up's slogan and group number.
    api->setData(ApiService::QuestionContentPath, QJsonObject{{QStringLiteral("image"), QString()},
                                                              {QStringLiteral("qq"), text},
                                                              {QStringLiteral("slogan"), text}});
    auto *help = keep(new HelpWidget);
    help->loadPicture();
    help->show();
    const QList<QLabel *> helpTexts = labelsShowing(help, text);
    QCOMPARE(helpTexts.size(), 2);
    for (QLabel *label : helpTexts)
        VERIFY_SHOWN(label, text);

    // The problem reports' list: its rows are painted by the plain item delegate.
    api->setData(ApiService::QuestionListPath, QJsonArray{QJsonObject{{QStringLiteral("id"), 1},
                                                                      {QStringLiteral("type"), 1},
                                                                      {QStringLiteral("content"), text}}});
    QVERIFY(HttpInterFace::instance()->bGetQuestionList());
    auto *panel = keep(new QuestionHelpWidget);
    panel->show();
    auto *list = panel->findChild<QListView *>(QStringLiteral("QuestionHelpWidget_QuestionView"));
    QVERIFY(list);
    QCOMPARE(list->model()->index(0, 0).data().toString(), text);
    QCOMPARE(list->itemDelegate()->metaObject(), &QStyledItemDelegate::staticMetaObject);

    // The in-class test statistic: the accuracy of each question, in its table.
    api->setData(ApiService::TestEndPath,
                 QJsonObject{{QStringLiteral("questionAccuracy"), QJsonObject{{QStringLiteral("1"), text}}},
                             {QStringLiteral("studentAccuracy"),
                              QJsonArray{QJsonObject{{QStringLiteral("userName"), text},
                                                     {QStringLiteral("userId"), kOwnUserId},
                                                     {QStringLiteral("questions"), QJsonArray{1}}}}}});
    ChatRoomSixTeen *sixteen = enter(new ChatRoomSixTeen(96));
    deliverRoomMessage(QStringLiteral("in_test_statistic"), QStringLiteral("open"), {});
    auto *statistic = only<PrimerTestWidget>(sixteen);
    QVERIFY(statistic);
    auto *accuracy = statistic->findChild<QTableWidget *>(QStringLiteral("PrimerTestGeneral_TableWidget"));
    QVERIFY(accuracy);
    QCOMPARE(accuracy->item(0, 1)->text(), text);
    accuracy->show();

    verifyNothingInterpreted();
}

// --- the lobby page's events ------------------------------------------------------------------------

void TestHostileTexts::pageEvents_data()
{
    hostileRows();
}

void TestHostileTexts::pageEvents()
{
    QFETCH(QString, text);
    storeLobbyEvents(text);
    QCOMPARE(HttpInterFace::instance()->name, text);

    // The small class: the own tile is the roster number by RTC id and the name; the teacher's
    // tile has the teacher's name as its caption.
    ChatRoomSix *small = enter(new ChatRoomSix);
    VERIFY_SHOWN(partOf(small, "ChatRoomSix_OwnVideo", "VideoWidget_Name"), QStringLiteral("2 ") + text);
    VERIFY_SHOWN(partOf(small, "ChatRoomSix_TeacherVideo", "VideoWidget_Caption"), text);

    // The sixteen-seat room: the own video tile, the own seat (roster place by user id) and the
    // teacher's caption.
    ChatRoomSixTeen *sixteen = enter(new ChatRoomSixTeen(96));
    VERIFY_SHOWN(partOf(sixteen, "ChatRoomSixTeen_OwnVideo", "VideoWidget_Name"), text);
    VERIFY_SHOWN(partOf(sixteen, "ChatRoomSixTeen_Seat0", "StudentHeaderWidget_Name"),
                 QStringLiteral("2 ") + text);
    VERIFY_SHOWN(partOf(sixteen, "ChatRoomSixTeen_TeacherVideo", "VideoWidget_Caption"), text);

    // The large class: with the member list, the teacher's video names the parent class's teacher
    // (cut to its width) and the student.
    ChatRoomLarge *large = enter(new ChatRoomLarge(96));
    deliverMembers(QJsonArray{student(QStringLiteral("1"), QStringLiteral("pupil"), QStringLiteral("101"))});
    VERIFY_SHOWN(partOf(large, "ChatRoomLarge_LargeVideo", "VideoWidgetLarge_TeacherName"), text);
    VERIFY_SHOWN(partOf(large, "ChatRoomLarge_LargeVideo", "VideoWidgetLarge_StudentName"), text);

    verifyNothingInterpreted();
}

// --- the lobby's dialogs ------------------------------------------------------------------------------

void TestHostileTexts::lobbyDialogs_data()
{
    hostileRows();
}

void TestHostileTexts::lobbyDialogs()
{
    QFETCH(QString, text);

    // The title bar shows the installed version from "update.ini".
    ClientConfig::instance()->writeUpdate(QStringLiteral("update"), QStringLiteral("version"), text);
    auto *title = keep(new CustomTitle);
    title->setTitle(
        ClientConfig::instance()->readUpdate(QStringLiteral("update"), QStringLiteral("version")));
    title->show();
    VERIFY_SHOWN(title->findChild<QLabel *>(QStringLiteral("CustomTitle_Title")), text);

    // A notice and the play-back frame's title.
    auto *notice = keep(new MessageWidget(MessageWidget::Notice));
    notice->setTitle(text);
    notice->setContent(text);
    notice->show();
    VERIFY_SHOWN(notice->findChild<QLabel *>(QStringLiteral("MessageWidget_Title")), text);
    VERIFY_SHOWN(notice->findChild<QLabel *>(QStringLiteral("MessageWidget_Content")), text);
    auto *frame = keep(new RoundWidget);
    frame->setTitle(text);
    frame->show();
    VERIFY_SHOWN(frame->findChild<QLabel *>(QStringLiteral("RoundWidget_Title")), text);

    verifyNothingInterpreted();
}

QTEST_MAIN(TestHostileTexts)
#include "tst_hostile_texts.moc"
