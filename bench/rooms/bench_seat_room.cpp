// The sixteen-seat window at work, against the bare work in the same run.
//
// (a) Dispatch: a lesson's mix of room messages (seat tiles over the board, the stage, audio,
//     pen, awards, the race, the countdown, the answer card's rounds, rankings) handed to the
//     window as the message server delivers them, against decoding the same texts alone. Printed:
//     microseconds per message for both and their ratio.
// (b) Stalls: sixteen seats speaking (volume reports every 500 ms for every seat) and, in one
//     100 ms burst, twenty members joining and leaving the channel, while a 1 ms probe timer
//     measures the longest gap of the main thread; against the same probe in the idle window.
//
// Usage: bench_seat_room [--long]

#include "bench/BenchMode.h"

#include "app/HttpInterFace.h"
#include "app/SocketHandler.h"
#include "media/AgoraRtcEngineInterface.h"
#include "media/StudentHeaderWidget.h"
#include "rooms/RoomMessage.h"
#include "rooms/sixteen/ChatRoomSixTeen.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

class BenchRoom : public ChatRoomSixTeen
{
public:
    BenchRoom() : ChatRoomSixTeen(96) {}
    using ChatRoomSixTeen::audio_volume;
    using ChatRoomSixTeen::receive_rts_data;
    using ChatRoomSixTeen::user_join;
    using ChatRoomSixTeen::user_offline;

    void seatClass()
    {
        QStringList list;
        for (int i = 1; i < SeatCount; ++i)
            list << QStringLiteral(R"({"id":"%1","name":"pupil %1","agoraId":"%2","role":["STUDENT"]})")
                        .arg(i)
                        .arg(100 + i);
        roomMembers()->room_member(QLatin1Char('[') + list.join(QLatin1Char(',')) + QLatin1Char(']'));
        for (int i = 1; i < SeatCount; ++i) {
            if (StudentHeaderWidget *tile = seat(roomMembers()->seatBook().tileOf(uid_t(100 + i))))
                tile->setAudioOpen(true);
        }
    }
};

QStringList lessonMessages()
{
    const char *texts[] = {
        R"({"domain":"audio","command":"open","content":{"mode":"all"}})",
        R"({"domain":"header_pk","command":"up","content":{"uid":101,"left":"0.3","top":"0.2"}})",
        R"({"domain":"header_move","command":"move","content":{"uid":101,"left":"0.5","top":"0.4"}})",
        R"({"domain":"header_pk","command":"down","content":{"uid":101}})",
        R"({"domain":"rostrum","command":"up","content":{"uid":102}})",
        R"({"domain":"video_move","command":"move","content":{"uid":102,"left":"0.6","top":"0.1"}})",
        R"({"domain":"rostrum","command":"down","content":{"uid":102}})",
        R"({"domain":"award","command":"six","content":{"mode":"all","award_index":3}})",
        R"({"domain":"pen","command":"open","content":{"mode":"all"}})",
        R"({"domain":"pen","command":"close","content":{"mode":"all"}})",
        R"({"domain":"responder","command":"start"})",
        R"({"domain":"responder","command":"result","content":{"uid":101}})",
        R"({"domain":"i-clicker","command":"submit","content":{"userAnswer":"B","icon":"3","time":4,"userName":"p","userId":"3"}})",
        R"({"domain":"video","command":"open","content":{"mode":"all"}})",
        R"({"domain":"drawremove","content":{"x":0.3,"y":0.3}})",
        R"({"domain":"unknown","command":"x"})",
    };
    QStringList out;
    for (const char *text : texts)
        out << QString::fromUtf8(text);
    return out;
}

double longestStall(BenchRoom &room, bool busy, int ms)
{
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(1);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    QTimer speaking;
    speaking.setInterval(500);
    int round = 0;
    QObject::connect(&speaking, &QTimer::timeout, [&] {
        for (int i = 1; i < SeatRoomBase::SeatCount; ++i)
            room.audio_volume(uint(100 + i), (round + i) % 2 ? 80 : 10);
        room.audio_volume(0, round % 2 ? 80 : 10);
        ++round;
        // Twenty joins and leaves within 100 ms, once a second.
        if (round % 2 == 1) {
            for (int j = 0; j < 20; ++j) {
                QTimer::singleShot(j * 5, &room, [&room, j] {
                    if (j % 2 == 0)
                        room.user_join(uint(300 + j), 0);
                    else
                        room.user_offline(uint(300 + j - 1), 0);
                });
            }
        }
    });
    clock.start();
    probe.start();
    if (busy)
        speaking.start();
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return longest / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    const bool longMode = benchLongMode(argc, argv);
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.warning=false"));
    HttpInterFace *data = HttpInterFace::instance();
    data->swid = 4242;
    data->user_id = 5151;
    data->name = QStringLiteral("Mia");
    for (int i = 1; i < 16; ++i)
        data->enterRoomUsers << RoomUser{100 + i, i, 0, QStringLiteral("pupil %1").arg(i)};
    AgoraRtcEngineInterface::instance()->initialize();

    BenchRoom room;
    room.connectServiceSignals();
    room.initBoardState(1);
    room.show();
    room.seatClass();
    QApplication::processEvents();

    // (a) dispatch against decoding alone.
    const QStringList messages = lessonMessages();
    const int rounds = longMode ? 2000 : 200;
    for (const QString &text : messages)
        room.receive_rts_data(QStringLiteral("T9"), text);
    QElapsedTimer timer;
    timer.start();
    int decoded = 0;
    for (int r = 0; r < rounds; ++r) {
        for (const QString &text : messages)
            decoded += RoomMessage::parse(text) ? 1 : 0;
    }
    const double decodeUs = timer.nsecsElapsed() / 1e3 / (rounds * messages.size());
    timer.restart();
    for (int r = 0; r < rounds; ++r) {
        for (const QString &text : messages)
            room.receive_rts_data(QStringLiteral("T9"), text);
    }
    const double dispatchUs = timer.nsecsElapsed() / 1e3 / (rounds * messages.size());
    QApplication::processEvents();
    std::printf("dispatch: %.2f us per message (decode only %.2f us, ratio %.1f; %d decoded)\n", dispatchUs,
                decodeUs, dispatchUs / decodeUs, decoded);

    // (b) the main thread's longest stall with the seats speaking and members coming and going.
    const int ms = longMode ? 10000 : 2000;
    const double idle = longestStall(room, false, ms);
    const double busy = longestStall(room, true, ms);
    std::printf("stall: longest main-thread gap %.2f ms with 16 seats speaking and 20 joins/leaves per "
                "100 ms burst (idle %.2f ms, ratio %.1f)\n",
                busy, idle, idle > 0 ? busy / idle : 0.0);
    room.disconnectServiceSignals();
    return 0;
}
