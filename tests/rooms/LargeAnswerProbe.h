#pragma once

#include "ApiRecorder.h"
#include "CardButtons.h"
#include "LargeClassSetup.h"
#include "SentFrames.h"

#include "activities/AnswerHintPage.h"
#include "activities/AnswerHintPageBigClass.h"
#include "activities/OptionWidget.h"
#include "activities/OptionWidgetBigClass.h"
#include "app/LocalWebApp.h"
#include "lobby/pages/WebViewWidget.h"
#include "rooms/large/ChatRoomLarge.h"
#include "tests/TestWait.h"
#include "tests/rooms/RoomProbe.h"
#include "tools/localservice/MessageServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QWebEngineView>
#include <QtTest>

#include <memory>

// What the large class's answer-round tests share: the teacher's messages, the student's clicks on
// her cards, the window with the parts they look into, and the class's services.
namespace LargeAnswers {

using namespace LargeClassSetup;

// A room message of the teacher side with its content written as JSON text.
inline void teacherSends(const QString &domain, const QString &command, const QString &content = QString())
{
    QJsonObject message{{QStringLiteral("domain"), domain}, {QStringLiteral("command"), command}};
    if (!content.isEmpty())
        message.insert(QStringLiteral("content"), QJsonDocument::fromJson(content.toUtf8()).object());
    told(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
}

// A student's answer as the card sends it (the own one) or the server relays it (a classmate's).
inline QString answerOf(const QString &name, int userId)
{
    return QStringLiteral(R"({"userAnswer":"B","icon":"2","time":3,"userName":"%1","userId":"%2"})")
        .arg(name)
        .arg(userId);
}

inline void settle()
{
    QTest::qWait(20);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The page's close timer runs out now: it closes as it does when its time is up.
template <typename Page> void runOut(Page *page)
{
    if (!page || !page->isCloseTimerActive())
        return;
    for (QTimer *timer : page->template findChildren<QTimer *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (timer->isActive())
            timer->start(0);
    }
}

// A themed card whose click has sent the answer and whose frames still play.
inline bool playsItsAnswer(QWidget *card)
{
    const auto *themed = qobject_cast<OptionWidgetBigClass *>(card);
    return themed && themed->isFrameTimerActive();
}

// The question's kinds: the domain that starts it, its start command, the statistics page that
// its end shows.
struct Kind
{
    QString domain, start, page;
};

inline Kind kindOf(const QString &name)
{
    if (name == QLatin1String("orb"))
        return {QStringLiteral("orb"), QStringLiteral("start"), QStringLiteral("statistics wbdr")};
    if (name == QLatin1String("yoka"))
        return {QStringLiteral("yoka"), QStringLiteral("start"), QStringLiteral("statistics xyzd")};
    // "plain" in teacher mode 1 and the themed "i-clicker" in teacher mode 0 alike.
    return {QStringLiteral("i-clicker"), QStringLiteral("open"), QStringLiteral("statistics")};
}

class AnswersLarge : public RoomProbe<ChatRoomLarge>
{
public:
    AnswersLarge() : RoomProbe<ChatRoomLarge>(96) {}
    using ChatRoomLarge::first_remote_video_frame_drawn;
    using ChatRoomLarge::teacherVideo;
    void fetched(const QString &key, const QString &text) { receive_share_object_data(key, QString(), text); }
    QPointer<OptionWidgetBigClass> &themedCard() { return cards()->card(); }
    QPointer<AnswerHintPageBigClass> &themedResult() { return cards()->result(); }

    // The list that the statistics page gets: the right answer, then the names in list order.
    QStringList statisticsList() const
    {
        const QJsonObject results = answerResultsForLoadedPage();
        QStringList out{results.value(QStringLiteral("rightAnswer")).toString()};
        for (const QJsonValue &answer : results.value(QStringLiteral("list")).toArray())
            out << answer.toObject().value(QStringLiteral("userName")).toString();
        return out;
    }
    // The statistics page shown ("none" when hidden): "statistics" and the kind's type.
    QString statisticsPage() const
    {
        WebViewWidget *page = answerPage();
        if (!page || page->isHidden())
            return QStringLiteral("none");
        const QString url = page->view()->url().toString();
        if (!url.contains(QLatin1String("#/answerStatistics")))
            return QStringLiteral("another page");
        const int type = url.indexOf(QLatin1String("?type="));
        return type < 0 ? QStringLiteral("statistics") : QStringLiteral("statistics ") + url.mid(type + 6);
    }
    // The student answers the question asked now right ("B") on its card, as she does: the plain
    // card (teacher mode 1) and the themed plain card take the letter and then the confirm; on the
    // smash-egg and dig-treasure cards the click is the answer, reported once its frames have
    // played. Returns the result page the answer opened, or null.
    QWidget *answersRight(bool plainCard)
    {
        if (plainCard) {
            QPointer<OptionWidget> card = m_pOptionWidget.data();
            if (!studentClicks(optionOf(card, QStringLiteral("B"))) || !studentClicks(confirmOf(card)))
                return nullptr;
            return m_pAnswerHintPage.data();
        }
        QPointer<OptionWidgetBigClass> card = themedCard().data();
        if (!studentClicks(optionOf(card, QStringLiteral("B"))))
            return nullptr;
        if (card->answerMode() == 2) {
            if (!studentClicks(confirmOf(card)))
                return nullptr;
        } else if (!QTest::qWaitFor([&] { return !playsItsAnswer(card); }, TestWait)) {
            return nullptr;
        }
        return themedResult().data();
    }
    // Every result page of the window whose time runs runs out now; returns once none runs.
    bool resultsRunOut()
    {
        const auto running = [this] {
            int n = 0;
            for (AnswerHintPage *page : findChildren<AnswerHintPage *>())
                n += page->isCloseTimerActive() ? 1 : 0;
            for (AnswerHintPageBigClass *page : findChildren<AnswerHintPageBigClass *>())
                n += page->isCloseTimerActive() ? 1 : 0;
            return n;
        };
        for (AnswerHintPage *page : findChildren<AnswerHintPage *>())
            runOut(page);
        for (AnswerHintPageBigClass *page : findChildren<AnswerHintPageBigClass *>())
            runOut(page);
        const bool done = QTest::qWaitFor([&] { return running() == 0; }, TestWait);
        settle();
        return done;
    }
};

// The class of every row: the HTTP API and the message server on this machine, the stand-in pages
// of the web application, and one window in which each row is a class of its own.
class AnswerClass
{
public:
    bool setUp()
    {
        if (!servicesUp(m_api, m_server))
            return false;
        // The statistics page loads and turns from one kind to another as the room asks.
        LocalWebApp::setSourceArchive(QStringLiteral(QUILLORY_DIST_ZIP));
        if (!LocalWebApp::restore())
            return false;
        m_room = std::make_unique<AnswersLarge>();
        return true;
    }
    // A row that failed half-way leaves its class: it ends here, and the next class is prepared.
    bool nextRow()
    {
        m_room->close();
        settle();
        if (!connectAgain())
            return false;
        classData();
        HttpInterFace::instance()->questionScores = {{1, 10}, {2, 20}};
        m_api.clear();
        return true;
    }
    void tearDown() { m_room.reset(); }

    AnswersLarge *room() const { return m_room.get(); }
    MessageServer &server() { return m_server; }

    // What the student sent since the last look: the domains of her answers, her star and score
    // totals.
    struct Sent
    {
        QStringList submits, stars, scores;
    };
    Sent sentSinceLastLook()
    {
        if (sentFramesArrived(m_server) < 0)
            qWarning("the marker frame did not arrive");
        Sent out;
        for (const MessageServer::Received &received : m_server.received()) {
            const SocketFrame &frame = received.frame;
            if (frame.type == qint16(SocketMsgType::SendRoomMessage)) {
                const QJsonObject message = QJsonDocument::fromJson(frame.entryText(0).toUtf8()).object();
                if (message.value(QStringLiteral("command")).toString() == QLatin1String("submit"))
                    out.submits << message.value(QStringLiteral("domain")).toString();
            } else if (frame.type == qint16(SocketMsgType::UpdateShareContent) &&
                       frame.entryText(3) == QLatin1String("upd.index")) {
                if (frame.entryText(0) == QLatin1String("starcount"))
                    out.stars << frame.entryText(1);
                else if (frame.entryText(0) == QLatin1String("scorecount"))
                    out.scores << frame.entryText(1);
            }
        }
        m_server.clearReceived();
        return out;
    }
    // The teacher's end of the class leaves the message server: the client connects again before
    // the next look or row.
    void classEndsOnServer() { m_connectAgain = true; }
    bool connectAgain()
    {
        if (!m_connectAgain)
            return true;
        m_connectAgain = false;
        SocketHandler *socket = SocketHandler::instance();
        QSignalSpy connected(socket, &SocketHandler::sigLoginSuccess);
        socket->connectToServer(QStringLiteral("127.0.0.1"), QString::number(m_server.port()));
        return connected.wait(TestWait) || !connected.isEmpty();
    }

private:
    ApiRecorder m_api;
    MessageServer m_server;
    std::unique_ptr<AnswersLarge> m_room;
    bool m_connectAgain = false;
};

} // namespace LargeAnswers
