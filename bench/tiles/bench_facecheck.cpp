// The face check's cost on the main thread, with a generated detector of the real one's size
// (300 x 300 input, five strided convolutions and a detection head: about 1.6 million weights,
// 0.45 G multiply-adds) and the small test classifier:
//   - the "test.png" round trip (save, read back by OpenCV), loading the detector from its files
//     and a whole check run directly,
//   - a tick of the tile's face timer until its verdict is applied: the first of the process
//     (loads both networks), with the networks kept loaded, and with the weights changed before
//     every check (loaded again each time),
// each against a bare forward run of the same network on the same input; and what the main
// thread sees of it: the longest timer slot and the longest gap of its event loop.
//
// Usage: bench_facecheck [--checks N]  (default 5)

#include "media/FaceDetection.h"
#include "media/ImageVideo.h"

#include "tests/tiles/TestNets.h"
#include "tests/tiles/TileFrames.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <opencv2/dnn.hpp>
#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

struct Conv
{
    const char *name;
    int in, out;
};

const Conv Convs[] = {
    {"conv1", 3, 32}, {"conv2", 32, 64}, {"conv3", 64, 128}, {"conv4", 128, 256}, {"conv5", 256, 512}};
const int Detections = 4;

QByteArray detectorDescription()
{
    QByteArray text =
        "name: \"bench_detector\"\ninput: \"data\"\ninput_shape { dim: 1 dim: 3 dim: 300 dim: 300 }\n";
    QByteArray bottom = "data";
    for (const Conv &conv : Convs) {
        text += "layer { name: \"" + QByteArray(conv.name) + "\" type: \"Convolution\" bottom: \"" + bottom +
                "\" top: \"" + conv.name +
                "\"\n  convolution_param { num_output: " + QByteArray::number(conv.out) +
                " kernel_size: 3 stride: 2 pad: 1 } }\n";
        text += "layer { name: \"" + QByteArray(conv.name) + "_relu\" type: \"ReLU\" bottom: \"" + conv.name +
                "\" top: \"" + conv.name + "\" }\n";
        bottom = conv.name;
    }
    text += "layer { name: \"pool\" type: \"Pooling\" bottom: \"" + bottom +
            "\" top: \"pool\"\n  pooling_param { pool: AVE global_pooling: true } }\n"
            "layer { name: \"head\" type: \"InnerProduct\" bottom: \"pool\" top: \"head\"\n"
            "  inner_product_param { num_output: " +
            QByteArray::number(Detections * 7) +
            " } }\n"
            "layer { name: \"detection_out\" type: \"Reshape\" bottom: \"head\" top: \"detection_out\"\n"
            "  reshape_param { shape { dim: 1 dim: 1 dim: " +
            QByteArray::number(Detections) + " dim: 7 } } }\n";
    return text;
}

QVector<float> randomWeights(int count, float scale, quint32 seed)
{
    QRandomGenerator random(seed);
    QVector<float> values(count);
    for (float &v : values)
        v = float(random.generateDouble() * 2 - 1) * scale;
    return values;
}

QByteArray detectorWeights(quint32 seed, long *count)
{
    QVector<TestNets::Layer> layers;
    *count = 0;
    for (const Conv &conv : Convs) {
        const int n = conv.out * conv.in * 9;
        layers.append({conv.name,
                       "Convolution",
                       {{{conv.out, conv.in, 3, 3}, randomWeights(n, 0.05f, seed++)},
                        {{conv.out}, randomWeights(conv.out, 0.01f, seed++)}}});
        *count += n + conv.out;
    }
    layers.append({"head",
                   "InnerProduct",
                   {{{Detections * 7, 512}, randomWeights(Detections * 7 * 512, 0.05f, seed++)},
                    {{Detections * 7}, randomWeights(Detections * 7, 0.01f, seed++)}}});
    *count += Detections * 7 * 513;
    return TestNets::caffeModel(layers);
}

struct Timing
{
    double mean = 0;
    double longest = 0;
};

Timing measure(int runs, const std::function<void()> &step)
{
    Timing timing;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        step();
        const double ms = clock.nsecsElapsed() / 1e6;
        timing.mean += ms / runs;
        timing.longest = std::max(timing.longest, ms);
    }
    return timing;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &msg) {
        if (type != QtDebugMsg && type != QtInfoMsg)
            std::fprintf(stderr, "%s\n", qPrintable(msg));
    });
    int checks = 5;
    const QStringList args = app.arguments();
    const int at = args.indexOf(QStringLiteral("--checks"));
    if (at >= 0 && at + 1 < args.size())
        checks = std::max(1, args.at(at + 1).toInt());

    QTemporaryDir dir;
    if (!dir.isValid() || !QDir::setCurrent(dir.path()))
        return 1;
    long weights = 0;
    const QByteArray model = detectorWeights(1, &weights);
    if (!TestNets::writeAll(QDir(dir.path())) ||
        !TestNets::writeFile(FaceDetection::DetectorDescription, detectorDescription()) ||
        !TestNets::writeFile(FaceDetection::DetectorWeights, model))
        return 1;
    std::printf("detector: %ld weights, %.1f MB of weights file\n", weights, model.size() / 1e6);

    const QImage picture = TileFrames::halves(QColor(200, 150, 120), QColor(90, 60, 40));
    const std::string description = FaceDetection::DetectorDescription;
    const std::string weightsFile = FaceDetection::DetectorWeights;

    FaceDetection *detection = FaceDetection::instance();
    ImageVideo surface(1);
    const auto frame = TileFrames::frameOf(picture);

    // One tick of the tile's face timer as the room runs it: the slot on the main thread, the
    // networks on the checker's thread, the verdict back on the main thread. A 2 ms heartbeat
    // on the main thread records the longest gap of the event loop meanwhile.
    double longestGap = 0;
    QElapsedTimer sinceBeat;
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, sinceBeat.nsecsElapsed() / 1e6 - 2.0);
        sinceBeat.restart();
    });
    Timing slotStall;
    const auto tick = [&](const std::function<void()> &before) {
        return measure(1, [&] {
            before();
            surface.storeFrame(frame, 0, false);
            QEventLoop loop;
            QObject::connect(detection, &FaceDetection::sigChecked, &loop, &QEventLoop::quit);
            QElapsedTimer slot;
            slot.start();
            surface.on_timer();
            slotStall.longest = std::max(slotStall.longest, slot.nsecsElapsed() / 1e6);
            loop.exec();
        });
    };
    const auto ticks = [&](int runs, const std::function<void()> &before) {
        Timing total;
        for (int i = 0; i < runs; ++i) {
            const Timing one = tick(before);
            total.mean += one.mean / runs;
            total.longest = std::max(total.longest, one.longest);
        }
        return total;
    };
    sinceBeat.start();
    heartbeat.start(2);
    {
        QEventLoop idle;
        QTimer::singleShot(500, &idle, &QEventLoop::quit);
        idle.exec();
    }
    const double idleGap = longestGap;
    longestGap = 0;
    const Timing first = ticks(1, [] {});
    const Timing kept = ticks(checks, [] {});
    int stamp = 0;
    const Timing reloaded = ticks(checks, [&] {
        QFile file(FaceDetection::DetectorWeights);
        file.open(QIODevice::ReadWrite);
        file.setFileTime(QDateTime::currentDateTime().addSecs(++stamp), QFileDevice::FileModificationTime);
        file.close();
    });
    heartbeat.stop();

    // The parts, run directly: the bare work is one forward run of a loaded network on a
    // prepared input.
    cv::dnn::Net bare = cv::dnn::readNetFromCaffe(description, weightsFile);
    picture.save(QStringLiteral("test.png"));
    const cv::Mat input = cv::dnn::blobFromImage(cv::imread("test.png"), 1.0, cv::Size(300, 300),
                                                 cv::Scalar(104, 177, 123), false, false);
    const auto forward = [&] {
        bare.setInput(input, "data");
        bare.forward("detection_out");
    };
    forward();
    const Timing bareForward = measure(checks, forward);
    const Timing roundTrip = measure(checks, [&] {
        picture.save(QStringLiteral("test.png"));
        cv::imread("test.png", cv::IMREAD_COLOR);
    });
    const Timing load = measure(checks, [&] { cv::dnn::readNetFromCaffe(description, weightsFile); });
    int misses = 0;
    const Timing direct = measure(checks, [&] { detection->runCheck(picture, &misses); });

    const auto line = [&](const char *what, const Timing &t) {
        std::printf("  %-40s %8.1f ms mean %8.1f ms longest  %6.2f x bare forward\n", what, t.mean, t.longest,
                    t.mean / bareForward.mean);
    };
    std::printf("face check, %d runs each:\n", checks);
    line("bare forward (detector)", bareForward);
    line("test.png round trip", roundTrip);
    line("detector load", load);
    line("whole check, run directly", direct);
    line("tick to verdict, first (loads both)", first);
    line("tick to verdict, networks kept", kept);
    line("tick to verdict, detector reloaded", reloaded);
    std::printf("main thread: longest timer slot %.2f ms; longest event-loop gap %.1f ms while checking, "
                "%.1f ms idle\n",
                slotStall.longest, longestGap, idleGap);
    return 0;
}
