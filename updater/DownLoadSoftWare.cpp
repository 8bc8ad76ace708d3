/*
 * Asks a version service for a short reply and downloads a package to disk, resuming after a lost
 * connection. The two jobs have their own network managers and share no state. A download goes
 * from downloadPackage() through acceptHead(), which judges the answer's status, and
 * writeAvailable(), which puts the bytes on disk, to vDownloadSoftWareFinished(), which checks the
 * size. A lost connection moves m_state to Paused until the retry timer calls downloadPackage()
 * again. Failures of the download end in fail(), which cleans up before it signals.
 */
#include "updater/DownLoadSoftWare.h"

#include "platform/system/LogText.h"

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>
#include <QtDebug>

const QString DownLoadSoftWare::PackageName = QStringLiteral("edu_update.zip");

DownLoadSoftWare::DownLoadSoftWare(QObject *parent)
    : QObject(parent), m_versionManager(new QNetworkAccessManager(this)),
      m_downloadManager(new QNetworkAccessManager(this)), m_retryTimer(new QTimer(this)),
      m_stallTimer(new QTimer(this)), m_versionTimer(new QTimer(this))
{
    m_retryTimer->setSingleShot(true);
    connect(m_retryTimer, &QTimer::timeout, this, &DownLoadSoftWare::timeout);
    m_stallTimer->setSingleShot(true);
    m_stallTimer->setInterval(30000);
    connect(m_stallTimer, &QTimer::timeout, this, [this] {
        // The last write of a finished download can leave this timer running; the state test
        // discards that late timeout.
        if (m_state == Downloading)
            lostConnection(QStringLiteral("no byte arrived for %1 ms").arg(m_stallTimer->interval()));
    });
    m_versionTimer->setSingleShot(true);
    connect(m_versionTimer, &QTimer::timeout, this, [this] {
        // abort() emits finished() at once, so vGetSoftWareVersionFinish() reports the failure and
        // clears m_versionReply.
        if (!m_versionReply)
            return;
        qWarning() << "The version service did not answer within" << m_versionTimeoutMs << "ms";
        m_versionReply->abort(); // finishes the reply as failed
    });
}

DownLoadSoftWare::~DownLoadSoftWare()
{
    // Disconnects the reply before aborting it, so no signal reaches an object that is being
    // destroyed. The file has no parent and is deleted by hand; what it holds stays on disk.
    dropReply();
    delete m_file;
}

void DownLoadSoftWare::setStallTimeout(int ms)
{
    m_stallTimer->setInterval(ms);
}

void DownLoadSoftWare::setVersionTimeout(int ms)
{
    m_versionTimeoutMs = ms;
    // A running query gets the full new time from now on, not what is left of the old.
    if (m_versionTimer->isActive())
        m_versionTimer->start(ms);
}

// --- version query -------------------------------------------------------------------------

void DownLoadSoftWare::getSoftWareVersion(const QString &url)
{
    qDebug().noquote() << "strVersonUrl" << LogText::of(url);
    // A second call is dropped without a signal; the caller hears about the first query only.
    if (m_versionReply) {
        qWarning() << "A version query is running already";
        return;
    }
    QNetworkRequest request{QUrl(url)};
    // The bytes counted against the bound are the bytes sent: no transparent decompression.
    request.setRawHeader("Accept-Encoding", "identity");
    m_versionBody.clear();
    m_versionReply = m_versionManager->get(request);
    // The body is taken out of the reply as it arrives; the network layer reads no further ahead.
    m_versionReply->setReadBufferSize(MaxVersionReplySize);
    connect(m_versionReply, &QNetworkReply::metaDataChanged, this, &DownLoadSoftWare::readVersionReply);
    connect(m_versionReply, &QNetworkReply::readyRead, this, &DownLoadSoftWare::readVersionReply);
    connect(m_versionReply, &QNetworkReply::finished, this, &DownLoadSoftWare::vGetSoftWareVersionFinish);
    // Limits the query as a whole: arriving bytes do not restart it, unlike the stall timer of the
    // download.
    m_versionTimer->start(m_versionTimeoutMs);
}

// Collects the body and returns false when there is no query to read or the reply was too long. In
// the second case the failure is already signalled and the reply given up, so the caller must just
// return. Being connected to metaDataChanged as well, it can refuse an announced length before any
// body is read.
bool DownLoadSoftWare::readVersionReply()
{
    QNetworkReply *reply = m_versionReply;
    if (!reply)
        return false;
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    // Asks for one byte more than the bound leaves. With a bound of 1000 and 990 bytes held it
    // reads up to 11, and the 1001st byte proves the reply too long without taking in the rest.
    if (!announced.isValid() || announced.toLongLong() <= MaxVersionReplySize)
        m_versionBody += reply->read(MaxVersionReplySize + 1 - m_versionBody.size());
    const bool tooLong = (announced.isValid() && announced.toLongLong() > MaxVersionReplySize) ||
                         m_versionBody.size() > MaxVersionReplySize;
    if (!tooLong)
        return true;
    qWarning().noquote() << QStringLiteral("The version reply is longer than %1 bytes (%2); it is abandoned")
                                .arg(MaxVersionReplySize)
                                .arg(announced.isValid()
                                         ? QStringLiteral("announced: %1 bytes").arg(announced.toLongLong())
                                         : QStringLiteral("no length announced"));
    m_versionTimer->stop();
    // Cleared and disconnected before abort(), which emits finished() at once and would otherwise
    // report the same failure a second time.
    m_versionReply = nullptr;
    m_versionBody.clear();
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
    emit vGetDownloadError(VersionQueryFailed);
    return false;
}

void DownLoadSoftWare::vGetSoftWareVersionFinish()
{
    m_versionTimer->stop();
    QNetworkReply *reply = m_versionReply;
    if (!reply)
        return;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid())
        qDebug() << "GetSoftWare:" << status.toInt();
    // The body of a failed answer is not looked at: an error page may well be JSON.
    const bool httpOk = !status.isValid() || (status.toInt() >= 200 && status.toInt() < 300);
    if (reply->error() != QNetworkReply::NoError || !httpOk) {
        m_versionReply = nullptr;
        m_versionBody.clear();
        reply->deleteLater();
        qWarning().noquote() << "The version query failed:" << reply->error()
                             << LogText::of(reply->errorString());
        emit vGetDownloadError(VersionQueryFailed);
        return;
    }
    // What is left of the body; a reply past the bound is abandoned there.
    if (!readVersionReply())
        return;
    // The members are reset and the body copied before the signal, so a slot may start the next
    // query at once.
    m_versionReply = nullptr;
    reply->deleteLater();
    const QByteArray body = m_versionBody;
    m_versionBody.clear();
    qDebug().noquote() << LogText::of(body);
    emit vGetVersionFinish(body);
}

// --- package download ----------------------------------------------------------------------

void DownLoadSoftWare::downloadPackage(const QString &url)
{
    if (m_state == Downloading) {
        qWarning().noquote() << "A download is running already; not starting" << LogText::of(url);
        return;
    }
    m_downloadUrl = QUrl(url);
    if (m_state == Paused) {
        if (!m_file->open(QIODevice::WriteOnly | QIODevice::Append)) {
            fail(DownloadFailed,
                 QStringLiteral("cannot reopen %1: %2").arg(m_packagePath, m_file->errorString()));
            return;
        }
    } else {
        m_packagePath = QDir::currentPath() + QLatin1Char('/') + PackageName;
        delete m_file;
        m_file = new QFile(m_packagePath);
        // A fresh start always writes a new file: a package left by an earlier run is never
        // appended to.
        if (!m_file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            fail(DownloadFailed,
                 QStringLiteral("cannot write %1: %2").arg(m_packagePath, m_file->errorString()));
            return;
        }
        m_resumeOffset = 0;
    }
    m_state = Downloading;
    // Everything known about an answer is reset for each request; m_resumeOffset is what carries
    // over from the previous one.
    m_bytesOnDisk = m_resumeOffset;
    m_headHandled = false;
    m_accepted = false;
    m_status = 0;
    m_expectedTotal = -1;

    QNetworkRequest request(m_downloadUrl);
    // Sent for a fresh start too, as bytes=0-, so both 200 and 206 can answer it. After 5000 kept
    // bytes it reads bytes=5000-.
    request.setRawHeader("Range", "bytes=" + QByteArray::number(m_resumeOffset) + '-');
    // No transparent decompression: the bytes on disk must match what the server announced.
    request.setRawHeader("Accept-Encoding", "identity");
    QNetworkReply *reply = m_downloadManager->get(request);
    m_downloadReply = reply;
    // The network layer reads no further ahead of the disk than this: memory stays flat
    // whatever the package size.
    reply->setReadBufferSize(ReadBufferSize);
    // The head is looked at as soon as it arrives, before any body (a 302 may have none).
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] { acceptHead(); });
    connect(reply, &QNetworkReply::downloadProgress, this, &DownLoadSoftWare::vDownloadSoftWsareProgress);
    connect(reply, &QNetworkReply::readyRead, this, &DownLoadSoftWare::onReadyRead);
    connect(reply, &QNetworkReply::finished, this, &DownLoadSoftWare::vDownloadSoftWareFinished);
    connect(reply, &QNetworkReply::errorOccurred, this, &DownLoadSoftWare::vDownloadError);
    m_stallTimer->start();
}

// Judges the status once per answer; later calls return the same verdict. False can mean that no
// status has arrived yet, that the download failed, or that a redirect or restart has already put
// a new reply in m_downloadReply. Callers must therefore not go on with the old reply.
bool DownLoadSoftWare::acceptHead()
{
    if (m_headHandled)
        return m_accepted;
    QNetworkReply *reply = m_downloadReply;
    if (!reply)
        return false;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return false;
    m_headHandled = true;
    m_status = status.toInt();
    qDebug().noquote() << "download strUrl:" << LogText::of(reply->url().toString()) << m_status;

    if (m_status == 302) {
        redirect();
        return false;
    }
    if (m_status == 200) {
        // Appending a whole package to the kept part would corrupt the file, so it is emptied and
        // the counters return to 0.
        if (m_resumeOffset > 0) {
            qWarning() << "The server sent the whole package instead of its rest from byte" << m_resumeOffset
                       << "- writing it from the first byte";
            m_file->close();
            if (!m_file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                fail(DownloadFailed, QStringLiteral("cannot write %1").arg(m_packagePath));
                return false;
            }
            m_resumeOffset = 0;
            m_bytesOnDisk = 0;
        }
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        m_expectedTotal = length.isValid() ? length.toLongLong() : -1;
    } else if (m_status == 206) {
        // For an offset of 5000, "bytes 5000-9999/10000" is accepted and gives a total of 10000. A
        // total of * is unknown and becomes -1, which turns the size check in isComplete() off.
        static const QRegularExpression range(QStringLiteral("^bytes\\s+(\\d+)-(\\d+)/(\\d+|\\*)$"));
        const auto m = range.match(QString::fromLatin1(reply->rawHeader("Content-Range").trimmed()));
        if (!m.hasMatch()) {
            fail(DownloadFailed, QStringLiteral("a 206 answer without a usable Content-Range"));
            return false;
        }
        // Bytes from another position would land in the wrong place, since the file is open for
        // appending.
        if (m.captured(1).toLongLong() != m_resumeOffset) {
            restartFromFirstByte(QStringLiteral("the server sent bytes from %1 when asked from %2")
                                     .arg(m.captured(1))
                                     .arg(m_resumeOffset));
            return false;
        }
        m_expectedTotal = m.captured(3) == QLatin1String("*") ? -1 : m.captured(3).toLongLong();
    } else {
        fail(DownloadFailed, QStringLiteral("the server answered %1").arg(m_status));
        return false;
    }
    // The redirect limit applies to redirects in a row; an accepted answer gives a later
    // resumption the full allowance again.
    m_redirects = 0;
    m_accepted = true;
    return true;
}

void DownLoadSoftWare::redirect()
{
    QNetworkReply *reply = m_downloadReply;
    const QByteArray location = reply->rawHeader("Location").trimmed();
    // A relative Location is resolved against the address that answered. It is read before
    // dropReply() gives up the reply.
    const QUrl next = reply->url().resolved(QUrl(QString::fromUtf8(location)));
    dropReply();
    if (location.isEmpty()) {
        fail(DownloadFailed, QStringLiteral("a 302 answer without Location"));
        return;
    }
    if (++m_redirects > MaxRedirects) {
        fail(DownloadFailed, QStringLiteral("more than %1 redirects").arg(MaxRedirects));
        return;
    }
    qDebug().noquote() << "Redirected to" << LogText::of(next.toString());
    // Starts again from the first byte, into a new, empty file.
    m_file->close();
    m_state = Idle;
    // Also replaces m_downloadUrl, so later resumptions go straight to the new address.
    downloadPackage(next.toString(QUrl::FullyEncoded));
}

void DownLoadSoftWare::restartFromFirstByte(const QString &why)
{
    dropReply();
    // At offset 0 a restart would send the same request again, so the answer is taken as a
    // failure. Otherwise the restart costs one resumption, which keeps a server that keeps sending
    // the wrong range from looping.
    if (m_resumeOffset == 0) {
        fail(DownloadFailed, why);
        return;
    }
    if (m_retriesLeft < 1) {
        fail(ResumptionsUsedUp, why + QStringLiteral("; no resumption left"));
        return;
    }
    --m_retriesLeft;
    qWarning().noquote() << LogText::of(why, LogText::MessageLength) << "- starting the download again";
    m_file->close();
    m_state = Idle;
    downloadPackage(m_downloadUrl.toString(QUrl::FullyEncoded));
}

void DownLoadSoftWare::onReadyRead()
{
    if (!m_downloadReply || !acceptHead())
        return;
    writeAvailable();
}

// Moves what the reply holds to the file. It returns false only after fail() has dropped the reply
// and the file, so callers must stop there; having nothing to write is a success.
bool DownLoadSoftWare::writeAvailable()
{
    const QByteArray bytes = m_downloadReply->readAll();
    if (bytes.isEmpty())
        return true;
    m_stallTimer->start();
    // A short write, as on a full disk, ends the download instead of leaving a gap.
    if (m_file->write(bytes) != bytes.size()) {
        fail(DownloadFailed, QStringLiteral("cannot write %1: %2").arg(m_packagePath, m_file->errorString()));
        return false;
    }
    m_bytesOnDisk += bytes.size();
    reportProgress(-1);
    return true;
}

void DownLoadSoftWare::vDownloadSoftWsareProgress(qint64 iDownload, qint64 iTotal)
{
    // This count covers the current answer alone and would start from 0 after a resumption, so
    // m_bytesOnDisk is used instead.
    Q_UNUSED(iDownload)
    reportProgress(iTotal);
}

void DownLoadSoftWare::reportProgress(qint64 announcedRest)
{
    if (!m_accepted)
        return;
    // Without a total from the head, the rest announced for this answer is added to the offset:
    // 400 kept and 600 to come make 1000, and 500 bytes on disk are then 50 percent. With neither
    // known, nothing is reported.
    const qint64 whole =
        m_expectedTotal > 0 ? m_expectedTotal : (announcedRest > 0 ? m_resumeOffset + announcedRest : 0);
    if (whole <= 0)
        return;
    // Of the whole package, from the bytes on disk: a resumed download goes on from where it was
    // and never passes 100.
    const int percent = int(qBound<qint64>(0, m_bytesOnDisk * 100 / whole, 100));
    if (percent == m_reportedPercent)
        return;
    m_reportedPercent = percent;
    qDebug() << "iDownload" << m_bytesOnDisk << whole;
    emit vDownLoadProgress(percent);
}

void DownLoadSoftWare::vDownloadError(QNetworkReply::NetworkError errCode)
{
    qWarning().noquote() << "errCode:" << errCode
                         << LogText::of(m_downloadReply ? m_downloadReply->errorString() : QString());
    // Comes before finished(). lostConnection() disconnects the reply, so that signal no longer
    // arrives and the download pauses instead of failing.
    if (errCode == QNetworkReply::RemoteHostClosedError && m_state == Downloading)
        lostConnection(QStringLiteral("the server closed the connection"));
    // Other errors end the answer; its end reports the failure.
}

void DownLoadSoftWare::lostConnection(const QString &why)
{
    qWarning().noquote() << "Connection lost:" << why;
    // The bytes still buffered in the reply are saved first, as dropReply() gives them up. An
    // answer whose head was not accepted adds nothing to the file.
    if (m_accepted && !writeAvailable())
        return;
    dropReply();
    m_file->flush();
    // Taken from the file after flush(), so the next range starts exactly where the disk ends:
    // 5000 bytes kept and 1200 more written resume at 6200. The file is closed because
    // downloadPackage() reopens it for appending.
    m_resumeOffset = m_file->size();
    m_file->close();
    m_state = Paused;
    qDebug() << "Resuming from byte" << m_resumeOffset << "in" << m_retryDelayMs << "ms";
    m_retryTimer->start(m_retryDelayMs);
}

void DownLoadSoftWare::timeout()
{
    // If downloadPackage() was called during the pause, the state has moved on and this retry has
    // nothing to do.
    if (m_state != Paused)
        return;
    if (m_retriesLeft >= 1) {
        --m_retriesLeft;
        downloadPackage(m_downloadUrl.toString(QUrl::FullyEncoded));
    } else {
        fail(ResumptionsUsedUp, QStringLiteral("the connection was lost once more than resumptions allow"));
    }
}

void DownLoadSoftWare::vDownloadSoftWareFinished()
{
    QNetworkReply *reply = m_downloadReply;
    if (!reply)
        return;
    m_stallTimer->stop();
    if (!acceptHead()) {
        // After a failure, redirect or restart the member is null or holds a newer reply, which
        // must not be failed for the old one.
        if (m_downloadReply == reply) // no head at all: the request failed before an answer
            fail(DownloadFailed, reply->errorString());
        return;
    }
    // Takes the last bytes, which may have come without a readyRead of their own.
    if (!writeAvailable())
        return;
    QString why;
    if (!isComplete(&why)) {
        fail(DownloadFailed, why);
        return;
    }
    // Reply, file and state are settled before the signal, so a slot can open the package or start
    // another download.
    m_downloadReply = nullptr;
    disconnect(reply, nullptr, this, nullptr);
    reply->deleteLater();
    m_file->close();
    delete m_file;
    m_file = nullptr;
    m_state = Idle;
    qDebug() << "Package complete:" << m_packagePath;
    emit vDownloadFinished(m_packagePath);
}

bool DownLoadSoftWare::isComplete(QString *why) const
{
    if (m_downloadReply->error() != QNetworkReply::NoError) {
        *why = m_downloadReply->errorString();
        return false;
    }
    if (m_status != 200 && m_status != 206) {
        *why = QStringLiteral("the server answered %1").arg(m_status);
        return false;
    }
    // Buffered bytes must reach the file before its size is compared. The total is that of the
    // whole package, also for a 206, so a resumed file is measured in full.
    m_file->flush();
    const qint64 size = m_file->size();
    if (m_expectedTotal >= 0 && size != m_expectedTotal) {
        *why = QStringLiteral("%1 bytes arrived of %2 announced").arg(size).arg(m_expectedTotal);
        return false;
    }
    return true;
}

void DownLoadSoftWare::fail(ErrorEvent event, const QString &why)
{
    qWarning().noquote() << "The package download failed:" << LogText::of(why, LogText::MessageLength);
    // Cleans up before signalling: a slot may call downloadPackage() at once and finds the state
    // Idle.
    m_retryTimer->stop();
    dropReply();
    removePackage();
    m_state = Idle;
    emit vGetDownloadError(event);
}

// Ends the download as fail() does but without a signal. The kept part is deleted, so a later
// start begins at the first byte.
void DownLoadSoftWare::stopDownload()
{
    qDebug() << "The download is stopped";
    m_retryTimer->stop();
    dropReply();
    removePackage();
    m_state = Idle;
}

void DownLoadSoftWare::dropReply()
{
    m_stallTimer->stop();
    QNetworkReply *reply = m_downloadReply;
    if (!reply)
        return;
    // Cleared and disconnected before abort(), whose finished() would otherwise run the handlers
    // for a reply already given up. deleteLater() is needed because this often runs inside one of
    // the reply's own signals.
    m_downloadReply = nullptr;
    disconnect(reply, nullptr, this, nullptr);
    // A reply that ended or failed already is not aborted again from inside its own signal.
    if (reply->isRunning() && reply->error() == QNetworkReply::NoError)
        reply->abort();
    reply->deleteLater();
}

void DownLoadSoftWare::removePackage()
{
    if (m_file) {
        m_file->close();
        delete m_file;
        m_file = nullptr;
    }
    // m_packagePath stays set after a completed download, so stopDownload() called then deletes
    // the finished package. Windows does not remove an open file, hence the close above.
    if (!m_packagePath.isEmpty() && QFile::exists(m_packagePath) && !QFile::remove(m_packagePath))
        qWarning() << "Could not remove" << m_packagePath;
}
