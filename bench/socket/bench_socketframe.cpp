// Cutting and decoding a 64 MiB burst of mixed message frames, whole and in 1,500-byte and
// 1-byte pieces, against a plain memcpy of the same bytes.
#include "app/SocketFrame.h"
#include "app/SocketFrameReader.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QtEndian>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>

namespace {

constexpr qsizetype BurstBytes = 64 * 1024 * 1024;

QByteArray makeBurst(int *frameCount)
{
    QRandomGenerator rng(42);
    const QString stroke = QStringLiteral(
        R"({"domain":"draw","domain_id":1,"command":"trail","user_id":900,"content":{"trail":[)");
    QString page = QStringLiteral("[");
    for (int i = 0; i < 40; ++i)
        page += QStringLiteral(R"("{\"domain\":\"draw\",\"command\":\"trail\",\"x\":0.%1}",)").arg(i);
    page += QStringLiteral("\"\"]");

    QByteArray burst;
    burst.reserve(int(BurstBytes + 64 * 1024));
    int count = 0;
    while (burst.size() < BurstBytes) {
        const quint32 pick = rng.bounded(100);
        QByteArray f;
        if (pick < 40) {
            f = SocketFrame::encode(
                402, "room-1", "900", QString(),
                {{1, R"({"domain":"award","command":"six","content":{"mode":"all","award_index":5}})"}}, 7);
        } else if (pick < 60) {
            QString trail = stroke;
            const int points = int(rng.bounded(5, 60));
            for (int i = 0; i < points; ++i)
                trail += QStringLiteral(R"({"x":0.%1,"y":0.%2},)")
                             .arg(rng.bounded(999999))
                             .arg(rng.bounded(999999));
            trail += QStringLiteral(R"({"x":0,"y":0}]}})");
            f = SocketFrame::encode(406, "room-1", "900", QString(), {{1, "board"}, {2, trail}, {3, "n"}}, 7);
        } else if (pick < 70) {
            f = SocketFrame::encode(405, "room-1", "900", QString(), {{1, "ppt:3"}, {2, "n"}, {3, page}}, 7);
        } else if (pick < 80) {
            f = SocketFrame::encode(404, "room-1", "900", QString(),
                                    {{11, R"({"id":"3","name":"Ann","agoraId":"303","role":["STUDENT"]})"}},
                                    7);
        } else if (pick < 90) {
            f = SocketFrame::encode(501, "room-1", "900", QString(), {}, 7, 0);
        } else {
            f = SocketFrame::encode(102, "room-1", "900", "userb", {}, 7);
        }
        burst += f;
        ++count;
    }
    *frameCount = count;
    return burst;
}

// What the connection does with each batch: cut, decode the entries it reads, then act.
struct ClientSide
{
    SocketFrameReader reader;
    qint64 frames = 0;
    qint64 textBytes = 0;

    void feed(const char *data, qsizetype size)
    {
        reader.append(data, size);
        drain();
    }
    void feed(const QByteArray &batch)
    {
        reader.append(batch);
        drain();
    }
    void drain()
    {
        QVector<SocketFrame> batch;
        const bool ok = reader.drain([&batch](const char *data, qsizetype size) {
            const qint16 type = qFromBigEndian<qint16>(data);
            if (SocketFrame::isKnownType(type))
                batch.append(SocketFrame::decode(data, size, SocketFrame::entriesReadByClient(type)));
        });
        if (!ok)
            std::abort();
        for (const SocketFrame &f : qAsConst(batch)) {
            ++frames;
            textBytes += f.entryText(0).size() + f.userId.size();
        }
    }
};

double bestOf(int runs, const std::function<void()> &work)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        best = std::min(best, double(t.nsecsElapsed()) / 1e9);
    }
    return best;
}

long peakRssMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

} // namespace

int main()
{
    int frameCount = 0;
    const QByteArray burst = makeBurst(&frameCount);
    const double mib = double(burst.size()) / (1024.0 * 1024.0);
    std::printf("burst: %.1f MiB, %d frames\n", mib, frameCount);

    QByteArray copy(burst.size(), Qt::Uninitialized);
    const double memcpyTime = bestOf(5, [&] {
        std::memcpy(copy.data(), burst.constData(), size_t(burst.size()));
        // Keep the copy observable so the compiler cannot drop it.
        if (copy.at(copy.size() / 2) != burst.at(burst.size() / 2))
            std::abort();
    });

    auto run = [&](qsizetype piece) {
        ClientSide client;
        if (piece <= 0) {
            client.feed(burst);
        } else {
            for (qsizetype at = 0; at < burst.size(); at += piece)
                client.feed(burst.constData() + at, std::min(piece, burst.size() - at));
        }
        if (client.frames != frameCount || client.reader.bufferedBytes() != 0) {
            std::printf("wrong result: %lld of %d frames\n", static_cast<long long>(client.frames),
                        frameCount);
            std::abort();
        }
    };
    const double wholeTime = bestOf(3, [&] { run(0); });
    const double mtuTime = bestOf(3, [&] { run(1500); });
    const double byteTime = bestOf(1, [&] { run(1); });

    auto line = [&](const char *name, double seconds) {
        std::printf("%-22s %9.1f ms %9.1f MiB/s  ratio to memcpy %8.1f\n", name, seconds * 1e3, mib / seconds,
                    seconds / memcpyTime);
    };
    line("memcpy", memcpyTime);
    line("parse, one batch", wholeTime);
    line("parse, 1500-byte pieces", mtuTime);
    line("parse, 1-byte pieces", byteTime);
    std::printf("peak memory: %ld MiB\n", peakRssMiB());
    return 0;
}
