// Cutting and decoding a burst of mixed message frames the way the connection does (cut a
// batch, decode each frame's entries the client reads, then hand over each frame's texts),
// whole and in 1,500-byte and 1-byte pieces, against the bare decode of the same burst in
// the same run: a memcpy of the burst plus decoding every text field of every frame in a
// plain loop. Also checks that 1-byte pieces stay linear and measures peak memory. Each way of
// cutting has one connection that reads the burst again and again, as a connection reads batch
// after batch; the very first batch, on fresh memory, is shown on its own.
//
// A 16 MiB burst (what CI runs); QUILLORY_BENCH_LONG=1 or --long takes 64 MiB.

#include "app/SocketFrame.h"
#include "app/SocketFrameReader.h"
#include "bench/BenchMode.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QtEndian>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace {

QByteArray makeBurst(qsizetype bytes, int *frameCount)
{
    QRandomGenerator rng(42);
    const QString stroke = QStringLiteral(
        R"({"domain":"draw","domain_id":1,"command":"trail","user_id":900,"content":{"trail":[)");
    QString page = QStringLiteral("[");
    for (int i = 0; i < 40; ++i)
        page += QStringLiteral(R"("{\"domain\":\"draw\",\"command\":\"trail\",\"x\":0.%1}",)").arg(i);
    page += QStringLiteral("\"\"]");

    QByteArray burst;
    burst.reserve(int(bytes + 64 * 1024));
    int count = 0;
    while (burst.size() < bytes) {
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

// What the connection does with each batch: cut and decode it into the connection's frame
// list (kept from batch to batch), then hand the sender and the entries it reads on.
struct ClientSide
{
    SocketFrameReader reader;
    QVector<SocketFrame> batch;
    qint64 frames = 0;
    qint64 textChars = 0;

    void feed(const char *data, qsizetype size)
    {
        reader.append(data, size);
        drain();
    }
    void feed(const QByteArray &bytes)
    {
        reader.append(bytes);
        drain();
    }
    void drain()
    {
        if (!reader.drainFrames(&batch))
            std::abort();
        for (const SocketFrame &f : qAsConst(batch)) {
            ++frames;
            textChars += f.userId.size();
            for (int i = 0; i < f.entries.size(); ++i)
                textChars += f.entryText(i).size();
        }
        batch.clear();
    }
};

// The bare work: a memcpy of the burst, then every text of every frame decoded in a plain loop.
qint64 bareDecode(const QByteArray &burst, QByteArray &copy)
{
    std::memcpy(copy.data(), burst.constData(), size_t(burst.size()));
    const char *p = copy.constData();
    const char *end = p + copy.size();
    qint64 chars = 0;
    const auto text = [&](const char *&at) {
        const qint32 n = qFromBigEndian<qint32>(at);
        at += 4;
        const void *zero = std::memchr(at, 0, size_t(n));
        chars += QString::fromUtf8(at, zero ? int(static_cast<const char *>(zero) - at) : n).size();
        at += n;
    };
    while (p < end) {
        const char *next = p + 4 + qFromBigEndian<qint32>(p);
        const char *at = p + 4 + 2 + 4;
        for (int i = 0; i < 3; ++i)
            text(at);
        at += 8;
        while (at < next) {
            at += 4;
            text(at);
        }
        p = next;
    }
    return chars;
}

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

// Resident and peak resident memory in MiB; the peak can be started afresh.
double statusMiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(std::strlen(field))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

bool resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

} // namespace

int main(int argc, char **argv)
{
    const bool full = benchLongMode(argc, argv);
    const double startMiB = statusMiB("VmRSS:");
    int frameCount = 0;
    const QByteArray burst = makeBurst((full ? 64 : 16) * 1024 * 1024, &frameCount);
    const double mib = double(burst.size()) / (1024.0 * 1024.0);
    std::printf("burst: %.1f MiB, %d frames\n", mib, frameCount);

    // One connection per way of cutting, as in the client: it reads batch after batch.
    const auto run = [&](ClientSide &client, const QByteArray &bytes, int frames, qsizetype piece) {
        client.frames = 0;
        if (piece <= 0) {
            client.feed(bytes);
        } else {
            for (qsizetype at = 0; at < bytes.size(); at += piece)
                client.feed(bytes.constData() + at, std::min(piece, bytes.size() - at));
        }
        if (client.frames != frames || client.reader.bufferedBytes() != 0) {
            std::printf("wrong result: %lld of %d frames\n", static_cast<long long>(client.frames), frames);
            std::abort();
        }
    };
    ClientSide batches, mtuPieces, bytePieces;

    // Best of several runs each: the machine may be busy with other work. Pieces come first: once
    // a large batch's memory is freed, the allocator serves small blocks differently, which would
    // hide what a connection reading small batches pays for its buffers.
    double mtu = 1e300;
    for (int round = 0; round < 7; ++round)
        mtu = std::min(mtu, bestOf(1, [&] { run(mtuPieces, burst, frameCount, 1500); }));

    // 1-byte pieces of a tenth of the burst and of the whole: the time must grow with the bytes.
    int tenthFrames = 0;
    qsizetype tenthBytes = 0;
    for (const char *p = burst.constData(); tenthBytes < burst.size() / 10; ++tenthFrames) {
        const qsizetype size = 4 + qFromBigEndian<qint32>(p + tenthBytes);
        tenthBytes += size;
    }
    const QByteArray tenth = QByteArray::fromRawData(burst.constData(), int(tenthBytes));
    double byteTenth = 1e300, byteWhole = 1e300;
    for (int round = 0; round < 3; ++round) {
        byteTenth = std::min(byteTenth, bestOf(3, [&] { run(bytePieces, tenth, tenthFrames, 1); }));
        byteWhole = std::min(byteWhole, bestOf(1, [&] { run(bytePieces, burst, frameCount, 1); }));
    }

    // The first batch the connection reads whole, on fresh memory; it also gives the peak memory
    // of one batch: the burst itself, the frames waiting to be handled and their texts.
    double peakMiB = -1;
    const bool peakKnown = resetPeak();
    const double first = bestOf(1, [&] { run(batches, burst, frameCount, 0); });
    if (peakKnown)
        peakMiB = statusMiB("VmHWM:") - startMiB;
    double whole = 1e300;
    for (int round = 0; round < 7; ++round)
        whole = std::min(whole, bestOf(1, [&] { run(batches, burst, frameCount, 0); }));

    double bare = 0;
    {
        QByteArray copy(burst.size(), Qt::Uninitialized);
        bare = bestOf(7, [&] {
            if (bareDecode(burst, copy) <= 0)
                std::abort();
        });
    }

    const auto line = [&](const char *name, double seconds, const char *target) {
        std::printf("%-26s %8.1f ms %8.1f MiB/s  ratio to bare decode %5.2f%s\n", name, seconds * 1e3,
                    mib / seconds, seconds / bare, target);
    };
    line("bare decode", bare, "");
    line("parse, one batch", whole, " (target <= 1.5)");
    line("parse, 1500-byte pieces", mtu, " (target <= 1.5)");
    line("parse, 1-byte pieces", byteWhole, "");
    line("first whole batch", first, " (fresh memory: page faults)");
    std::printf("1-byte pieces: %.1f ms for %.1f MiB, %.1f ms for %.1f MiB: %.2f x the time for %.2f x the "
                "bytes (target <= 11 for 10)\n",
                byteTenth * 1e3, tenthBytes / 1048576.0, byteWhole * 1e3, mib, byteWhole / byteTenth,
                double(burst.size()) / tenthBytes);
    if (peakMiB >= 0)
        std::printf(
            "peak memory parsing one batch: %.1f MiB with the burst, %.2f x the burst (target <= 2)\n",
            peakMiB, peakMiB / mib);
    else
        std::printf("peak memory: not measurable here (/proc/self/clear_refs refused)\n");
    return 0;
}
