#pragma once

#include "app/ClassData.h"

#include <QList>
#include <QObject>
#include <QPair>

class QNetworkAccessManager;
class QNetworkRequest;

// The process-wide HTTP API client; its ClassData members are the class-data store
// that every window reads and writes directly.
//
// Every API call blocks its caller in a local event loop until its own reply has
// finished, so other slots (timers, sockets, input) keep running meanwhile; they may
// even make API calls of their own. The calls return a bool by their reply rule
// (ApiReply) and leave their results in the ClassData members.
class HttpInterFace : public QObject, public ClassData
{
    Q_OBJECT

public:
    using QueryItems = QList<QPair<QString, QString>>;

    // Created on the first call (on the main thread) and kept until the process ends.
    static HttpInterFace *instance();

    QNetworkAccessManager *manager = nullptr;

    // "http://host[:port]" of the service's API, no trailing slash. Taken from [CLIENT] "apiBase"
    // of "setting.ini" when set; tests point it at their own server.
    QString apiBase() const { return m_apiBase; }
    void setApiBase(const QString &base);
    static QString defaultApiBase();

    // A request that sees no data for this long is given up (its body is then empty).
    int transferTimeout() const { return m_transferTimeout; }
    void setTransferTimeout(int ms) { m_transferTimeout = ms; }
    static constexpr int DefaultTransferTimeout = 10000;

    // A reply still not complete this long after its request is given up (its body is then
    // empty), however steadily its bytes come: a server that sends a byte now and then never falls
    // silent for the transfer time-out. Real replies are there within a second or two; 30 s, three
    // times the silence bound, leaves a slow connection room for any of them while a reply that
    // trickles holds its caller, and the window waiting on it, no longer. 0: no limit.
    int replyTimeLimit() const { return m_replyTimeLimit; }
    void setReplyTimeLimit(int ms) { m_replyTimeLimit = ms; }
    static constexpr int DefaultReplyTimeLimit = 30000;

    // A reply that announces or brings a longer body than this is given up at once (its body is
    // then empty); the body is counted as it arrives, never held whole first. The API's replies are
    // small JSON envelopes: an acknowledgement or the server's clock takes a few dozen bytes, the
    // largest, the test statistic of a large class (an entry per student with a result per
    // question), some hundreds of KB. 16 MB, the largest frame the message connection takes, is far
    // above any of them, while a reply that grows past it (a service gone wrong streaming without
    // end) is abandoned before it costs memory.
    qint64 maxReplySize() const { return m_maxReplySize; }
    void setMaxReplySize(qint64 bytes) { m_maxReplySize = bytes; }
    static constexpr qint64 DefaultMaxReplySize = 16 * 1024 * 1024;

    // base + path, then "?" and key=value pairs in the given order, each value
    // percent-encoded so that "&", "#", "=" or "+" in it cannot change the query.
    static QString apiUrl(const QString &base, const QString &path, const QueryItems &items = {});

    // Form-encoded request with the header "token"; method "0" POSTs an empty body, any
    // other text GETs. Returns the reply body as UTF-8 text, empty on a failed transfer.
    QString getHttpData(const QString &url, const QString &method);
    // The server's clock ("data" of "/common/server/time"), or 0.
    qint64 getServerTime();

    // Name of the running Windows version for device reports; elsewhere the system's own name.
    static QString osName();
    // "Windows 7" up to 6.1, "Windows 8" up to 6.2, "Windows 8_1" up to 6.3,
    // "Windows 10" up to 10.x, empty for anything newer.
    static QString osName(int majorVersion, int minorVersion);
    // Removes a directory tree; true when the directory itself is gone.
    static bool removeDir(const QString &path);

    bool bSaveEnterAttendance(int classId, int mode);
    bool bSaveExitAttendance(int classId, int mode);
    bool PostDeviceInfo(const QString &appVersion, const QString &audioInfo, const QString &cameraInfo,
                        const QString &micInfo, const QString &cameraStatus, const QString &audioStatus,
                        const QString &micStatus, const QString &networkQuality, int classId);
    bool bGetGameVersion(int clientType);

    bool bGetQuestionContent();
    bool bGetQuestionList();
    bool bSaveQuestion(int classId, int createUserId, int createUserType, const QString &detail,
                       int feedbackId, int userId);
    bool bGetQuestionScore();
    bool bGetStudentPreviewInfo(int classId);
    bool bGetStudentLastHomeworkInfo(int classId);
    bool bGetTestEndInfo(int paperId, int classId);

private:
    HttpInterFace();
    ~HttpInterFace() override;

    // Sends one request and waits for its own reply, within the bounds above; the reply is
    // released afterwards. A reply given up by a bound, or cut short, gives an empty body and one
    // log line.
    QByteArray sendAndWait(QNetworkRequest request, bool post);
    // GET without the "token" header (version query and server time).
    QString plainGet(const QString &url);
    bool saveAttendance(const QString &path, int classId, int mode);

    QString m_apiBase;
    int m_transferTimeout = DefaultTransferTimeout;
    int m_replyTimeLimit = DefaultReplyTimeLimit;
    qint64 m_maxReplySize = DefaultMaxReplySize;
};
