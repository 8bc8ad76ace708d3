/*
 * Downloads a picture over HTTP and decodes it, event-driven inside but blocking for its caller.
 * fetch() checks the address, starts one GET and waits in a local event loop. The deadline, the
 * size check and the owner's destruction all stop the wait in the same way: they write a reason
 * into the shared string failure and abort the reply, whose finished signal quits the loop. After
 * the loop an empty failure is what permits reading the body and passing it to decode(), which
 * also returns an empty string for success.
 */
#include "activities/PictureFetch.h"

#include "platform/system/LogText.h"

#include <QBuffer>
#include <QEventLoop>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <QtDebug>

namespace PictureFetch {

namespace {

// A small file can still claim a huge picture: the size is checked before decoding.
constexpr qint64 MaxPixels = 40 * 1000 * 1000;

QString decode(const QByteArray &data, QImage *image)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The size comes from the picture's header, before any pixel memory is taken. For 8000 x 6000
    // the product is 48000000, above the bound, so the picture is refused. The cast widens the
    // multiplication to 64 bits, since an int product could overflow. A format that does not tell
    // its size gives an invalid QSize and goes straight to read().
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() > MaxPixels)
        return QStringLiteral("a picture of %1 x %2 pixels").arg(size.width()).arg(size.height());
    if (!reader.read(image))
        return QStringLiteral("the data is no picture (%1)").arg(reader.errorString());
    return QString();
}

} // namespace

QImage fetch(const QString &address, int timeoutMs, qint64 maxBytes, const QObject *owner)
{
    const QUrl url(address.trimmed(), QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        if (!address.isEmpty())
            qWarning().noquote() << "PictureFetch: not an http(s) address:" << LogText::of(address);
        return QImage();
    }

    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    // The bytes counted against the bound are the picture's own: no compressed reply, which the
    // network layer would unpack to any size before the bound is looked at.
    request.setRawHeader(QByteArrayLiteral("Accept-Encoding"), QByteArrayLiteral("identity"));
    QNetworkReply *reply = manager.get(request);
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QString failure;
    // The loop is the context object of these connections, so the lambdas, which capture locals by
    // reference, are disconnected when it is destroyed.
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        failure = QStringLiteral("no complete answer within %1 ms").arg(timeoutMs);
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64 total) {
        // A total of -1 means that the length is unknown, so the received bytes are compared as
        // well. The test of failure keeps the first reason when progress is signalled again.
        if (failure.isEmpty() && (received > maxBytes || total > maxBytes)) {
            failure = QStringLiteral("more than %1 bytes").arg(maxBytes);
            reply->abort();
        }
    });
    if (owner) {
        QObject::connect(owner, &QObject::destroyed, &loop, [&] {
            failure = QStringLiteral("no longer wanted");
            reply->abort();
        });
    }
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    deadline.start(timeoutMs);
    // A finished reply does not emit finished again, so entering the loop then would leave nothing
    // to quit it.
    if (!reply->isFinished())
        loop.exec();
    deadline.stop();

    QImage image;
    // An aborted reply also reports an error; the reason written before the abort is kept because
    // it says more.
    if (failure.isEmpty() && reply->error() != QNetworkReply::NoError)
        failure = reply->errorString();
    if (failure.isEmpty()) {
        const QByteArray data = reply->readAll();
        // Counts the body as it was read, whatever the progress signals reported.
        if (data.size() > maxBytes)
            failure = QStringLiteral("more than %1 bytes").arg(maxBytes);
        else
            failure = decode(data, &image);
    }
    reply->deleteLater();
    if (!failure.isEmpty()) {
        qWarning().noquote() << "PictureFetch:"
                             << LogText::of(url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo))
                             << LogText::of(failure, LogText::MessageLength);
        return QImage();
    }
    return image;
}

} // namespace PictureFetch
