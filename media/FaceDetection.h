#pragma once

#include <QImage>
#include <QMutex>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QThread;

// Face presence and expression of the student's own camera picture. Two Caffe networks from the
// working directory judge the picture, which is handed over through "test.png" there: a face
// detector (300 x 300 input, output "detection_out") and an expression classifier (48 x 48 grey
// input, output "prob"). A network stays loaded while its two files are unchanged.
//
// The networks run on the checker's own thread (a check with a model of the real detector's size
// stalls for about a tenth of a second, more when it loads), and each verdict comes back to the
// main thread in the order the checks were asked for.
//
// Every result may also be Unknown: the picture could not be judged (no picture, "test.png" not
// written or not readable, a network missing, unreadable or failing, an output of another
// layout). An unknown check counts neither as a face nor as a missing one.
class FaceDetection : public QObject
{
    Q_OBJECT

public:
    static constexpr int Unknown = -1;
    // A detection row whose confidence (its third value) passes this holds a face.
    static constexpr float FaceConfidence = 0.75f;

    static const char *const DetectorDescription;   // "face_deploy.prototxt"
    static const char *const DetectorWeights;       // "res10_300x300_ssd_iter_140000.caffemodel"
    static const char *const ClassifierDescription; // "deploy.prototxt"
    static const char *const ClassifierWeights;     // "snapshot_iter_200000.caffemodel"
    static const char *const TestPicture;           // "test.png"

    // What one check found; every field may be Unknown.
    struct Verdict
    {
        int face = Unknown;       // 1 face, 0 none
        int expression = Unknown; // class of the picture, only looked for when there is a face
        int mirrored = Unknown;   // class of its mirror image
    };

    // The process-wide checker, created on the first call (main thread).
    static FaceDetection *instance();

    explicit FaceDetection(QObject *parent = nullptr);
    ~FaceDetection() override;

    // Saves the picture as "test.png" and runs the detector on it: 1 face, 0 none, or Unknown.
    int detectFace(const QImage &picture);
    // The most probable expression class of the "test.png" that detectFace wrote (the first of
    // equal maxima), of the picture and of its mirror image; Unknown when the classifier cannot run.
    int classifyExpression();
    int classifyExpressionMirrored();

    // The networks' part of one check (any thread; whole checks run one at a time).
    Verdict evaluate(const QImage &picture);
    // evaluate() on the checker's thread; done then runs on the main thread with the verdict,
    // unless receiver is gone by then. Verdicts are handed over in the order asked for.
    void evaluateLater(const QImage &picture, QObject *receiver, std::function<void(const Verdict &)> done);
    // What a verdict means for the room: counts checks without a face in *missCount and sends
    // "leavevideo" from the second one on, or "emotion" when both expression classes agree.
    static void apply(const Verdict &verdict, int *missCount);
    // evaluate, then apply.
    void runCheck(const QImage &picture, int *missCount);

    // The room messages, as sent (compact JSON) for the logged-in user.
    static QString leaveVideoMessage();
    static QString emotionMessage();

signals:
    // After evaluateLater handed a verdict over (also when its receiver was gone).
    void sigChecked(int face);

private:
    struct Network;

    int classify(bool mirrored);

    QMutex m_checkMutex; // one whole check at a time ("test.png" is shared)
    QMutex m_mutex;      // one network run at a time
    QThread *m_thread = nullptr;
    QObject *m_threadContext = nullptr; // lives on m_thread
    std::unique_ptr<Network> m_detector;
    std::unique_ptr<Network> m_classifier;
};
