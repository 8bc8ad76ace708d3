/*
 * Runs one package transfer at a time as a chain of network callbacks. downloadFile() records the
 * job and startRequest() sends it; onReadyRead() appends the body to the temporary file, and
 * onFinished() either starts another request for a redirect or checks the length, installs the
 * package and reports success. m_idle and m_reply are the shared state: the data callbacks do
 * nothing once the job is idle or its reply is dropped. Failures found along the way meet in
 * fail(), which cleans up before it signals.
 */
#include "app/DownLoadManager.h"

#include "app/LocalWebApp.h"
#include "app/package/SafeUnzip.h"
#include "platform/system/LogText.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QtDebug>

namespace {

int statusOf(const QNetworkReply *reply)
{
    // Without an HTTP status the attribute is invalid and this gives 0, which counts neither as a
    // body to keep nor as a redirect.
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

bool isRedirect(int status)
{
    // Other 3xx codes, such as 304, are not followed and end in onFinished() as a failed status.
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

} // namespace

DownLoadManager::DownLoadManager(QObject *parent)
    : QObject(parent), m_manager(new QNetworkAccessManager(this))
{
}

DownLoadManager::~DownLoadManager()
{
    reset();
}

void DownLoadManager::downloadFile(const QString &url, const QString &archivePath, const QString &targetDir)
{
    qDebug().noquote() << "url:" << LogText::of(url) << LogText::of(archivePath, LogText::MessageLength);
    if (!m_idle) {
        // The running download keeps its own archive and target.
        qWarning().noquote() << "A download is already running; ignoring" << LogText::of(url);
        return;
    }
    // Must be cleared before the request starts, because onReadyRead() and onDownloadProgress()
    // ignore their signals while it is true.
    m_idle = false;
    m_archivePath = archivePath;
    m_targetDir = targetDir;
    m_redirects = 0;
    m_lastError.clear();
    startRequest(QUrl(url, QUrl::TolerantMode));
}

void DownLoadManager::startRequest(const QUrl &url)
{
    // Kept as the base for a relative Location and for the failure log.
    m_url = url;
    m_tempPath = m_archivePath + QStringLiteral("_tmp");
    m_tempFile.close();
    // onReadyRead() opens this file in append mode, so bytes left from an earlier attempt or
    // redirect step would end up in front of the new body.
    removeFile(m_tempPath);
    m_written = 0;
    m_bytesReceived = 0;
    m_bytesTotal = 0;

    QNetworkRequest request(url);
    // Redirects are followed here, so that their bodies never reach the archive.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // No transparent decompression: the byte count must match what the server announced.
    request.setRawHeader("Accept-Encoding", "identity");
    // With an offset of 0 this sends "bytes=0-", which asks for the whole package; a server may
    // then answer 206 instead of 200, and both are accepted.
    if (m_resumable)
        request.setRawHeader("Range", QStringLiteral("bytes=%1-").arg(m_resumeOffset).toLatin1());
    if (m_transferTimeoutMs > 0)
        request.setTransferTimeout(m_transferTimeoutMs);

    // On a redirect this is the reply whose finished signal is being handled right now. It has to
    // be let go before m_reply is overwritten, or it would stay connected to these slots.
    dropReply();
    m_reply = m_manager->get(request);
    // Keep the network layer from buffering ahead of the disk: memory stays flat
    // whatever the package size.
    m_reply->setReadBufferSize(ReadBufferSize);
    connect(m_reply, &QNetworkReply::downloadProgress, this, &DownLoadManager::onDownloadProgress);
    connect(m_reply, &QNetworkReply::readyRead, this, &DownLoadManager::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &DownLoadManager::onFinished);
    connect(m_reply, &QNetworkReply::errorOccurred, this, &DownLoadManager::onError);
}

void DownLoadManager::dropReply()
{
    if (!m_reply)
        return;
    // Disconnecting comes first because abort() emits the reply's error and finished signals at
    // once, which would lead back into fail().
    disconnect(m_reply, nullptr, this, nullptr);
    // A reply that already failed must not be aborted again from inside its own signal.
    if (m_reply->isRunning() && m_reply->error() == QNetworkReply::NoError)
        m_reply->abort();
    // Often called from a slot of this very reply, so it may be deleted only after control returns
    // to the event loop.
    m_reply->deleteLater();
    m_reply = nullptr;
}

void DownLoadManager::setResumable(bool resumable)
{
    m_resumable = resumable;
}

void DownLoadManager::setDownloadType(int type)
{
    m_downloadType = type;
}

void DownLoadManager::stopWork()
{
    m_idle = true;
    dropReply();
}

void DownLoadManager::reset()
{
    stopWork();
    m_bytesReceived = 0;
    m_bytesTotal = 0;
    m_resumeOffset = 0;
    m_written = 0;
    // Closed before removal, since Windows does not delete a file that is open.
    m_tempFile.close();
    if (!m_tempPath.isEmpty())
        removeFile(m_tempPath);
}

void DownLoadManager::removeFile(const QString &path)
{
    // exists() follows links and is false for a dangling one; the second test lets that link be
    // removed too.
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
        QFile::remove(path);
}

bool DownLoadManager::bodyIsWanted() const
{
    const int status = statusOf(m_reply);
    return status == 200 || status == 206;
}

void DownLoadManager::onReadyRead()
{
    if (m_idle || !m_reply)
        return;
    if (!bodyIsWanted()) {
        m_reply->readAll(); // a redirect's or an error page's body is never kept
        return;
    }
    // The file is opened with the first wanted bytes, so a redirect or an error page leaves none
    // behind.
    if (!m_tempFile.isOpen()) {
        m_tempFile.setFileName(m_tempPath);
        if (!m_tempFile.open(QIODevice::WriteOnly | QIODevice::Append)) {
            fail(QStringLiteral("cannot write %1: %2").arg(m_tempPath, m_tempFile.errorString()));
            return;
        }
    }
    const QByteArray data = m_reply->readAll();
    // A count below data.size(), or -1, means that the disk did not take everything, and the whole
    // download is given up.
    if (m_tempFile.write(data) != data.size()) {
        fail(QStringLiteral("cannot write %1: %2").arg(m_tempPath, m_tempFile.errorString()));
        return;
    }
    m_written += data.size();
}

void DownLoadManager::onDownloadProgress(qint64 bytesReceived, qint64 bytesTotal)
{
    qDebug() << "bytesReceived:" << bytesReceived << bytesTotal;
    if (m_idle || !m_reply || !bodyIsWanted())
        return;
    m_bytesReceived = bytesReceived;
    m_bytesTotal = bytesTotal;
    // An unknown total stays -1 for the dialog to see.
    emit sigDownloadProcess(m_resumeOffset + bytesReceived,
                            bytesTotal < 0 ? -1 : m_resumeOffset + bytesTotal);
}

void DownLoadManager::onError(QNetworkReply::NetworkError code)
{
    // The text is fetched before fail() drops the reply. fail() also disconnects it, so its later
    // finished signal does not arrive and the error is reported once.
    const QString text = m_reply ? m_reply->errorString() : QString::number(code);
    qDebug().noquote() << "strError:" << LogText::of(text, LogText::MessageLength);
    fail(text);
}

bool DownLoadManager::checkLength(int status, QString *why) const
{
    bool ok = false;
    const qint64 announced = m_reply->rawHeader("Content-Length").trimmed().toLongLong(&ok);
    // A reply without Content-Length leaves ok false and skips this comparison; the Content-Range
    // and empty-body tests still apply.
    if (ok && announced != m_written) {
        *why = QStringLiteral("received %1 of %2 bytes").arg(m_written).arg(announced);
        return false;
    }
    if (status == 206) {
        static const QRegularExpression range(QStringLiteral("^bytes (\\d+)-(\\d+)/(\\d+|\\*)$"));
        const auto m = range.match(QString::fromLatin1(m_reply->rawHeader("Content-Range").trimmed()));
        if (!m.hasMatch()) {
            *why = QStringLiteral("206 without a usable Content-Range");
            return false;
        }
        const qint64 first = m.captured(1).toLongLong();
        const qint64 last = m.captured(2).toLongLong();
        const bool totalKnown = m.captured(3) != QLatin1String("*");
        // "bytes 0-999/1000" passes with offset 0 and 1000 bytes written: 999 - 0 + 1 is 1000, and
        // the total equals 999 + 1. With "*" as the total, the last test is skipped.
        if (first != m_resumeOffset || last - first + 1 != m_written ||
            (totalKnown && m.captured(3).toLongLong() != last + 1)) {
            *why = QStringLiteral("206 answer \"%1\" is not the whole package, %2 bytes arrived")
                       .arg(m.captured(0))
                       .arg(m_written);
            return false;
        }
    }
    // An empty body also means that no temporary file was created, so there would be nothing to
    // rename.
    if (m_written == 0) {
        *why = QStringLiteral("empty body");
        return false;
    }
    return true;
}

void DownLoadManager::onFinished()
{
    if (!m_reply)
        return;
    const int status = statusOf(m_reply);
    if (m_reply->error() != QNetworkReply::NoError) {
        qDebug().noquote() << "strError" << LogText::of(m_reply->errorString(), LogText::MessageLength);
        fail(m_reply->errorString());
        return;
    }

    if (isRedirect(status)) {
        // A relative Location such as "/b.zip" keeps the scheme and host of m_url. An empty one
        // would resolve to m_url itself, so the raw header is tested separately.
        const QUrl location = m_url.resolved(QUrl::fromEncoded(m_reply->rawHeader("Location")));
        if (m_reply->rawHeader("Location").isEmpty() || !location.isValid()) {
            fail(QStringLiteral("redirect %1 without a Location").arg(status));
            return;
        }
        // QNetworkAccessManager also opens other schemes, such as local files, so each redirect
        // step is limited to these two.
        if (location.scheme() != QLatin1String("http") && location.scheme() != QLatin1String("https")) {
            fail(QStringLiteral("redirect to %1 refused").arg(location.toString()));
            return;
        }
        // The fifth redirect is still followed and the sixth fails. The count survives
        // startRequest() and restarts in downloadFile().
        if (++m_redirects > MaxRedirects) {
            fail(QStringLiteral("more than %1 redirects").arg(MaxRedirects));
            return;
        }
        qDebug().noquote() << "url:" << LogText::of(location.toString())
                           << LogText::of(m_archivePath, LogText::MessageLength);
        startRequest(location);
        return;
    }
    if (status != 200 && status != 206) {
        fail(QStringLiteral("HTTP status %1").arg(status));
        return;
    }

    onReadyRead(); // anything still buffered
    if (m_idle)
        return; // failed while writing
    // Closing flushes the buffered bytes to disk before the file is renamed and unpacked.
    m_tempFile.close();
    QString why;
    // The order matters: installPackage() replaces the old archive and writes to the target
    // folder, so it runs only after the length has been accepted.
    if (!checkLength(status, &why) || !installPackage(&why)) {
        fail(why);
        return;
    }
    // The job is idle and its reply dropped before the signal, so a connected slot can call
    // downloadFile() straight away. The status was copied earlier because m_reply is null by now.
    m_idle = true;
    dropReply();
    emit sigReplyFinished(status);
}

bool DownLoadManager::installPackage(QString *why)
{
    // QFile::rename() does not overwrite, so an archive left at this path would make it fail.
    removeFile(m_archivePath);
    if (!QFile::rename(m_tempPath, m_archivePath)) {
        *why = QStringLiteral("cannot rename %1 to %2").arg(m_tempPath, m_archivePath);
        return false;
    }
    QString unzipError;
    const bool unpacked = SafeUnzip::extractDir(m_archivePath, m_targetDir, &unzipError);
    // The archive goes whether or not unpacking worked.
    removeFile(m_archivePath);
    if (!unpacked) {
        *why = QStringLiteral("cannot unpack the package: %1").arg(unzipError);
        return false;
    }
    // A player that cannot be copied causes a warning, not a failed download.
    if (m_downloadType == Courseware)
        copyPlayer();
    return true;
}

void DownLoadManager::copyPlayer()
{
    const QString playerDir = QDir(LocalWebApp::distDir()).filePath(QStringLiteral("pptplayer"));
    // This one page stands for the whole player folder: restore() runs only when it is missing.
    if (!QFileInfo(QDir(playerDir).filePath(QStringLiteral("playIndex.html"))).isFile())
        LocalWebApp::restore();
    // The courseware's own files win over the player's.
    if (!copyDirectory(playerDir, m_targetDir, false))
        qWarning().noquote() << "The courseware player could not be copied into"
                             << LogText::of(m_targetDir, LogText::MessageLength);
}

void DownLoadManager::fail(const QString &why)
{
    qWarning().noquote() << "Download of" << LogText::of(m_url.toString())
                         << "failed:" << LogText::of(why, LogText::MessageLength);
    // The reason is stored and the files are removed before the signal, so a slot can read
    // lastError() and finds no partial archive.
    m_lastError = why;
    reset();
    removeFile(m_archivePath);
    emit sigDownloadError();
}

// Returns false for a missing source folder or a subfolder that cannot be created, at any depth;
// single files do not affect the result. toDir itself is not created, so it must exist for the
// files directly in it to be copied.
bool DownLoadManager::copyDirectory(const QString &fromDir, const QString &toDir, bool makeWritable)
{
    const QDir source(fromDir);
    if (!source.exists())
        return false;
    const QDir dest(toDir);
    bool ok = true;
    const QFileInfoList entries =
        source.entryInfoList(QDir::Dirs | QDir::Files | QDir::Drives | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        const QString target = dest.filePath(entry.fileName());
        // Links are caught here before the folder branch, so a link that points back up the tree
        // cannot cause endless recursion.
        if (entry.isFile() || entry.isSymLink()) {
            if (makeWritable && QFileInfo::exists(target))
                QFile::setPermissions(target, QFile::permissions(target) | QFile::WriteOwner);
            QFile::copy(entry.filePath(), target); // an existing file stays
        } else if (entry.isDir()) {
            if (!QDir().mkpath(target) || !copyDirectory(entry.filePath(), target, makeWritable))
                ok = false;
        }
    }
    return ok;
}
