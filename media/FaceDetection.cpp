/*
 * Turns one camera picture into a verdict, and a verdict into room messages. evaluate lets
 * detectFace write the picture to disk and, when there is a face, runs two classify passes that
 * read the same file back, so the order of these calls matters. evaluateLater posts that work to a
 * thread started on first use and returns the result through this object's own event queue. apply
 * then updates the caller's miss count and decides what to send. Failures met on the way become
 * Unknown instead of leaving as exceptions.
 */
#include "media/FaceDetection.h"

#include "app/HttpInterFace.h"
#include "app/SocketHandler.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QPointer>
#include <QThread>

#include <opencv2/core.hpp>
#include <opencv2/dnn.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <exception>
#include <string>

const char *const FaceDetection::DetectorDescription = "face_deploy.prototxt";
const char *const FaceDetection::DetectorWeights = "res10_300x300_ssd_iter_140000.caffemodel";
const char *const FaceDetection::ClassifierDescription = "deploy.prototxt";
const char *const FaceDetection::ClassifierWeights = "snapshot_iter_200000.caffemodel";
// The suffix picks the format that QImage writes; a lossy one would change the pixels the networks
// judge.
const char *const FaceDetection::TestPicture = "test.png";

namespace {

// Both networks take the picture with these means subtracted, unscaled, unswapped, uncropped.
const cv::Scalar NetMeans(104, 177, 123);

// Size, modification and status-change times of a file: a rewritten file differs.
QString fileStamp(const QString &path)
{
    const QFileInfo info(path);
    // A missing file has a stamp of its own, so a network whose file was absent is loaded as soon
    // as the file appears.
    if (!info.exists())
        return QStringLiteral("missing");
    return QStringLiteral("%1:%2:%3")
        .arg(info.size())
        .arg(info.fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch())
        .arg(info.fileTime(QFileDevice::FileMetadataChangeTime).toMSecsSinceEpoch());
}

std::string localPath(const char *name)
{
    return QFile::encodeName(QString::fromLatin1(name)).toStdString();
}

// "test.png" as 3-channel colour in OpenCV's blue-green-red order; empty when it cannot be read.
// Qt reads the file: OpenCV's own image readers would bring their many libraries into every start.
cv::Mat readTestPicture()
{
    QImage picture(QString::fromLatin1(FaceDetection::TestPicture));
    if (picture.isNull())
        return cv::Mat();
    // Whatever format the file had, this gives three bytes per pixel, which the CV_8UC3 view below
    // relies on.
    picture = picture.convertToFormat(QImage::Format_RGB888);
    try {
        // This Mat only borrows the QImage's buffer. The stride must be passed because QImage pads
        // rows to 4 bytes: a row of 101 pixels holds 303 bytes but takes 304. cvtColor writes to
        // memory owned by bgr, so the result outlives the QImage.
        const cv::Mat rgb(picture.height(), picture.width(), CV_8UC3, picture.bits(),
                          size_t(picture.bytesPerLine()));
        cv::Mat bgr;
        cv::cvtColor(rgb, bgr, cv::COLOR_RGB2BGR);
        return bgr;
    } catch (const std::exception &e) {
        qWarning() << "face check: reading" << FaceDetection::TestPicture << "failed:" << e.what();
        return cv::Mat();
    }
}

// Adds the uid as a string, not a number. For swid 7, emotionMessage yields
// {"content":{"emotionIndex":1,"uid":"7"},"domain":"emotion"}; QJsonObject sorts its keys.
QString roomMessage(const char *domain, QJsonObject content)
{
    // The student's RTC id, as every room message names a student.
    content.insert(QStringLiteral("uid"), QString::number(HttpInterFace::instance()->swid));
    const QJsonObject message{{QStringLiteral("domain"), QString::fromLatin1(domain)},
                              {QStringLiteral("content"), content}};
    return QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
}

void sendRoomMessage(const QString &text)
{
    qDebug() << "strJson:" << text;
    SocketHandler::instance()->sendRoomMessage(QString(), text, QString());
}

} // namespace

// One network and the stamps of the files it was loaded from. A load that failed is kept too,
// so that unchanged broken files are not read again on every check.
struct FaceDetection::Network
{
    const char *description;
    const char *weights;
    QString stamp;
    bool tried = false;
    cv::dnn::Net net;

    Network(const char *d, const char *w) : description(d), weights(w) {}

    // The network when it can run, else null (the reason logged).
    cv::dnn::Net *get()
    {
        const QString now = fileStamp(QString::fromLatin1(description)) + QLatin1Char('|') +
                            fileStamp(QString::fromLatin1(weights));
        if (!tried || now != stamp) {
            tried = true;
            stamp = now;
            // The old network goes first, so a failed reload cannot leave one that no longer
            // matches the stamp.
            net = cv::dnn::Net();
            try {
                net = cv::dnn::readNetFromCaffe(localPath(description), localPath(weights));
                if (net.empty())
                    qWarning() << "readNetFromCaffe failed:" << description << weights << "give no network";
            } catch (const std::exception &e) {
                qWarning() << "readNetFromCaffe failed:" << description << weights
                           << "Exception:" << e.what();
                net = cv::dnn::Net();
            }
        }
        // The pointer refers to the member, which a later call may replace, so callers hold
        // m_mutex from get() until the run is over.
        return net.empty() ? nullptr : &net;
    }
};

// The first call needs the application object to exist, since that becomes the parent and thereby
// the owner.
FaceDetection *FaceDetection::instance()
{
    // Ends with the application, which stops the checker's thread first.
    static FaceDetection *detection = new FaceDetection(QCoreApplication::instance());
    return detection;
}

FaceDetection::FaceDetection(QObject *parent)
    : QObject(parent), m_detector(new Network(DetectorDescription, DetectorWeights)),
      m_classifier(new Network(ClassifierDescription, ClassifierWeights))
{
}

FaceDetection::~FaceDetection()
{
    // wait() lets a running check finish while the mutexes and networks it uses still exist. Only
    // after the thread has ended may its context object be deleted from here.
    if (m_thread) {
        m_thread->quit();
        m_thread->wait();
        delete m_threadContext;
    }
}

// Takes no lock for the picture file: evaluate holds m_checkMutex around the whole check, while
// m_mutex below guards just the networks.
int FaceDetection::detectFace(const QImage &picture)
{
    if (picture.isNull()) {
        qWarning() << "face check: no picture to judge";
        return Unknown;
    }
    // The format follows the suffix.
    if (!picture.save(QString::fromLatin1(TestPicture))) {
        qWarning() << "face check: could not write" << TestPicture << "in the working directory";
        return Unknown;
    }
    const cv::Mat image = readTestPicture();
    if (image.empty()) {
        qWarning() << "face check:" << TestPicture << "could not be read back";
        return Unknown;
    }

    QMutexLocker lock(&m_mutex);
    cv::dnn::Net *net = m_detector->get();
    if (!net)
        return Unknown;
    cv::Mat out;
    try {
        // Without cropping, the picture is squeezed to the square input: 640 x 480 shrinks to
        // about 0.47 across and 0.625 down. The channels stay blue, green, red, so 104 is taken
        // from blue, 177 from green and 123 from red.
        net->setInput(cv::dnn::blobFromImage(image, 1.0, cv::Size(300, 300), NetMeans, false, false), "data");
        out = net->forward("detection_out");
    } catch (const std::exception &e) {
        qWarning() << "face check: the face detector failed:" << e.what();
        return Unknown;
    }
    // One row per detection, its third value the confidence.
    if (out.dims != 4 || out.type() != CV_32F || out.size[3] < 3) {
        qWarning() << "face check: the face detector's output has another layout; dims" << out.dims;
        return Unknown;
    }
    const int rows = out.size[2], columns = out.size[3];
    const float *values = out.ptr<float>();
    for (int row = 0; row < rows; ++row) {
        // With 7 columns, the confidence of row 2 is values[16]. The first row above the threshold
        // settles the answer; exactly 0.75 is not enough, and an output without rows means no
        // face.
        if (values[row * columns + 2] > FaceConfidence)
            return 1;
    }
    qDebug() << "jjj: no detection above" << FaceConfidence << "among" << rows;
    return 0;
}

int FaceDetection::classifyExpression()
{
    return classify(false);
}

int FaceDetection::classifyExpressionMirrored()
{
    return classify(true);
}

// Judges whatever picture file is there, so detectFace must have written it earlier in the same
// check.
int FaceDetection::classify(bool mirrored)
{
    const cv::Mat image = readTestPicture();
    if (image.empty()) {
        qWarning() << "face check:" << TestPicture << "could not be read for the expression";
        return Unknown;
    }
    QMutexLocker lock(&m_mutex);
    cv::dnn::Net *net = m_classifier->get();
    if (!net)
        return Unknown;
    cv::Mat out;
    try {
        cv::Mat grey;
        cv::cvtColor(image, grey, cv::COLOR_BGR2GRAY);
        // Flip code 1 swaps left and right.
        if (mirrored)
            cv::flip(grey, grey, 1);
        // A grey picture has one channel, so only the first mean applies: a grey value of 200
        // enters as 96.
        net->setInput(cv::dnn::blobFromImage(grey, 1.0, cv::Size(48, 48), NetMeans, false, false), "data");
        out = net->forward("prob");
    } catch (const std::exception &e) {
        qWarning() << "face check: Exception:" << e.what();
        return Unknown;
    }
    // The values are read as raw floats below, so another element type must not get past this
    // point.
    if (out.empty() || out.type() != CV_32F) {
        qWarning() << "face check: the expression classifier gave no probabilities";
        return Unknown;
    }
    // All values in one row; the first of equal maxima wins. NaN never wins.
    const cv::Mat row = out.reshape(1, 1);
    const float *p = row.ptr<float>();
    int best = Unknown;
    QStringList shown;
    for (int i = 0; i < row.cols; ++i) {
        shown << QString::number(double(p[i]));
        // While best is still Unknown (-1) the first test keeps p[best] from being read. For 0.2,
        // 0.5, 0.5 the result is 1; if every value is NaN it stays Unknown.
        if (!std::isnan(p[i]) && (best == Unknown || p[i] > p[best]))
            best = i;
    }
    qDebug() << "face check: expression probabilities" << (mirrored ? "mirrored" : "") << shown.join(' ');
    return best;
}

// m_checkMutex is taken before m_mutex, which the calls below lock and release themselves. Taking
// them the other way round elsewhere could deadlock, and holding m_mutex here would block at once.
FaceDetection::Verdict FaceDetection::evaluate(const QImage &picture)
{
    QMutexLocker check(&m_checkMutex);
    Verdict verdict;
    verdict.face = detectFace(picture);
    // Without a certain face the classifier is not even loaded, and both expression fields keep
    // Unknown.
    if (verdict.face == 1) {
        verdict.expression = classifyExpression();
        verdict.mirrored = classifyExpressionMirrored();
    }
    return verdict;
}

void FaceDetection::evaluateLater(const QImage &picture, QObject *receiver,
                                  std::function<void(const Verdict &)> done)
{
    // Nothing locks this lazy start, so calls must all come from one thread.
    if (!m_thread) {
        m_thread = new QThread(this);
        m_thread->setObjectName(QStringLiteral("face check"));
        // Has no parent because Qt refuses to move an object with a parent to another thread.
        m_threadContext = new QObject;
        m_threadContext->moveToThread(m_thread);
        m_thread->start(QThread::LowPriority);
    }
    // Results come back through this object's queue, which keeps them in order; the receiver is
    // looked at only there, on its own thread.
    QPointer<QObject> target(receiver);
    // A single worker with one queue runs the checks in the order posted. The lambda holds its own
    // QImage, so the caller may change or drop its picture right away.
    QMetaObject::invokeMethod(
        m_threadContext,
        [this, picture, target, done] {
            const Verdict verdict = evaluate(picture);
            // Using this as context brings the inner lambda to the checker's own thread; the
            // destructor waits for the worker, so the object still exists when this is posted.
            QMetaObject::invokeMethod(
                this,
                [this, target, done, verdict] {
                    if (target)
                        done(verdict);
                    else
                        qDebug() << "face check: the checked surface is gone; verdict" << verdict.face
                                 << "dropped";
                    emit sigChecked(verdict.face);
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

// missCount must not be null and belongs to the caller, who passes the same counter for successive
// checks.
void FaceDetection::apply(const Verdict &verdict, int *missCount)
{
    if (verdict.face == 1) {
        *missCount = 0;
        // This must come before the comparison: two Unknown values are equal and would otherwise
        // send an emotion.
        if (verdict.expression == Unknown || verdict.mirrored == Unknown)
            qWarning() << "face check: the expression could not be judged; no emotion sent";
        else if (verdict.expression == verdict.mirrored)
            sendRoomMessage(emotionMessage());
    } else if (verdict.face == 0) {
        // The count keeps growing, so each further miss sends again: the verdicts 0, 0, Unknown, 0
        // take it from 0 to 1, 2, 2, 3 and send on the second and fourth. A face starts it over.
        ++*missCount;
        if (*missCount >= 2)
            sendRoomMessage(leaveVideoMessage());
    } else {
        qWarning() << "face check: the picture could not be judged; the count of checks without a face"
                   << "stays" << *missCount;
    }
    qDebug() << "iRet" << verdict.face;
}

// Blocks the calling thread until the networks are done, and does not emit sigChecked.
void FaceDetection::runCheck(const QImage &picture, int *missCount)
{
    apply(evaluate(picture), missCount);
}

QString FaceDetection::leaveVideoMessage()
{
    return roomMessage("leavevideo", QJsonObject());
}

// The index is fixed; the class found by the classifier only decides whether the message goes out.
QString FaceDetection::emotionMessage()
{
    return roomMessage("emotion", QJsonObject{{QStringLiteral("emotionIndex"), 1}});
}
