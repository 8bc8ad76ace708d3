/*
 * Each service call runs through one chain: apiUrl joins address, path and query, getHttpData or
 * plainGet adds the headers, and sendAndWait collects a body bounded in size and time. An ApiReply
 * then judges that body; except for the server time, its check gives a verdict in two parts,
 * runData for whether the store may be written and result for what the caller gets. A failed
 * transfer has no path of its own, since its empty body goes to ApiReply like a reply. When calls
 * nest, the inner one ends first, so the call started earlier stores its results later.
 */
#include "app/HttpInterFace.h"

#include "app/ApiReply.h"
#include "app/ClientConfig.h"
#include "platform/system/LogText.h"

#include <QDebug>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QOperatingSystemVersion>
#include <QSysInfo>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>

namespace {

// The paths start with the slash that the base address goes without, because apiUrl joins the two
// as plain text; a path without it would run into the host or port.
const QString kEnterAttendancePath = QStringLiteral("/common/save/enter/attendance");
const QString kExitAttendancePath = QStringLiteral("/common/save/exit/attendance");
const QString kDeviceInfoPath = QStringLiteral("/common/device/info");
// This path and kServerTimePath are fetched through plainGet; the other paths here go through
// getHttpData with method "0".
const QString kVersionPath = QStringLiteral("/client/get/last/client/v2");
const QString kServerTimePath = QStringLiteral("/common/server/time");
const QString kQuestionContentPath = QStringLiteral("/feedback/show/group");
const QString kQuestionListPath = QStringLiteral("/feedback/list");
const QString kSaveQuestionPath = QStringLiteral("/feedback/save");
const QString kQuestionScorePath = QStringLiteral("/class/listPptQuestionScore");
const QString kPreviewPath = QStringLiteral("/teacher/getStudentPreviewInfo");
const QString kHomeworkPath = QStringLiteral("/teacher/getStudentLastHomeworkInfo");
const QString kTestEndPath = QStringLiteral("/teacher/statisticsByPaperId");

// How far the network layer reads ahead of a reply's body being taken out.
constexpr qint64 kReadBufferSize = 64 * 1024;

// "data" as a variant map: the texts, ints and bools of the data steps follow QVariant's conversions.
QVariantMap dataMap(const ApiReply &reply)
{
    // Data that is not an object gives an empty map, so every later lookup falls back to an empty
    // text, 0 or false. The detour through QVariant is what accepts a number sent as text: "7"
    // becomes 7 with QVariant::toInt, where QJsonValue::toInt would give 0.
    return reply.data().toObject().toVariantMap();
}

} // namespace

HttpInterFace *HttpInterFace::instance()
{
    // Never deleted: windows may still read the store while the process winds down.
    static HttpInterFace *s_instance = nullptr;
    // The check takes no lock and relies on the first call coming from the main thread, where the
    // client and its network manager then live.
    if (!s_instance)
        s_instance = new HttpInterFace;
    return s_instance;
}

// The settings are read once, here, so a changed address reaches a running client only through
// setApiBase. Without a parent, no other object deletes the client.
HttpInterFace::HttpInterFace() : QObject(nullptr), m_apiBase(defaultApiBase())
{
    manager = new QNetworkAccessManager(this);
}

HttpInterFace::~HttpInterFace() = default;

QString HttpInterFace::defaultApiBase()
{
    // A deployment value, like the other service addresses in the settings.
    const QString fromSettings =
        ClientConfig::instance()->readSetting(QStringLiteral("CLIENT"), QStringLiteral("apiBase")).trimmed();
    if (!fromSettings.isEmpty())
        return fromSettings.endsWith(QLatin1Char('/')) ? fromSettings.chopped(1) : fromSettings;
    return QStringLiteral("http://127.0.0.1:18080");
}

void HttpInterFace::setApiBase(const QString &base)
{
    // Keeps the same slash rule as defaultApiBase but takes the text as it is: spaces are not
    // trimmed and an empty base is not replaced by the default. A request already sent keeps the
    // address it was built with.
    m_apiBase = base.endsWith(QLatin1Char('/')) ? base.chopped(1) : base;
}

// Keys go in unencoded, so they must be plain names as in the calls below. An empty value still
// sends its key, as "ip=".
QString HttpInterFace::apiUrl(const QString &base, const QString &path, const QueryItems &items)
{
    QString url = base + path;
    if (items.isEmpty())
        return url;
    url += QLatin1Char('?');
    for (int i = 0; i < items.size(); ++i) {
        if (i > 0)
            url += QLatin1Char('&');
        // The encoding works on UTF-8 and yields ASCII only, so fromLatin1 loses nothing. A pair
        // of detail and "a&b" becomes "detail=a%26b", which stays one parameter.
        url += items.at(i).first + QLatin1Char('=') +
               QString::fromLatin1(QUrl::toPercentEncoding(items.at(i).second));
    }
    return url;
}

// Collects the body piece by piece while a local loop runs, and lets the first bound that is
// passed end the transfer. The lambdas hold references to locals, so their connections use the
// loop as context, and the loop is declared after those locals: it is destroyed first and takes
// the connections with it, although the reply lives on until its deferred deletion.
QByteArray HttpInterFace::sendAndWait(QNetworkRequest request, bool post)
{
    // A silent server must not hold the caller for ever.
    const int transferTimeout = m_transferTimeout;
    request.setTransferTimeout(transferTimeout);
    // The bytes counted against the size bound are the bytes sent: no transparent decompression,
    // which could make any size of a small compressed reply.
    request.setRawHeader(QByteArrayLiteral("Accept-Encoding"), QByteArrayLiteral("identity"));
    QNetworkReply *reply = post ? manager->post(request, QByteArray()) : manager->get(request);
    if (!reply)
        return QByteArray();
    // The body is taken out of the reply as it arrives; the network layer reads no further ahead.
    reply->setReadBufferSize(kReadBufferSize);

    // The bounds are copied because a slot running during the wait may call the setters; this
    // request and its log lines keep the values it started with.
    const qint64 maxSize = m_maxReplySize;
    const int timeLimit = m_replyTimeLimit;
    QByteArray body;
    QString givenUp; // the bound the reply went past, once it has
    // The first reason wins. Aborting emits finished, which ends the wait and can bring further
    // handlers here, so givenUp is set before the abort and they find it filled.
    const auto giveUp = [reply, &givenUp](const QString &why) {
        if (!givenUp.isEmpty())
            return;
        givenUp = why;
        if (reply->isRunning())
            reply->abort(); // finishes the reply as failed
    };
    const auto takeBody = [reply, maxSize, &body, &givenUp, &giveUp] {
        if (!givenUp.isEmpty() || !reply->isOpen())
            return;
        // Reads at most one byte past the bound, which is enough to prove the body too long. With
        // a bound of 10, 8 bytes held and 5 waiting, it takes min(5, 3) = 3; the body is then 11
        // bytes and the reply is given up.
        body += reply->read(qMin(reply->bytesAvailable(), maxSize + 1 - body.size()));
        if (body.size() > maxSize)
            giveUp(QStringLiteral("the reply brings more than the %1 bytes allowed").arg(maxSize));
    };

    // Wait for this reply only: a call made from a slot while we wait has its own
    // reply and loop, and neither can end or abort the other.
    QEventLoop loop;
    // Judges the announced length as soon as the headers are in, before the body is transferred. A
    // reply that announces no length passes here and is bounded by takeBody's count alone.
    connect(reply, &QNetworkReply::metaDataChanged, &loop, [reply, maxSize, &giveUp] {
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        if (announced.isValid() && announced.toLongLong() > maxSize)
            giveUp(QStringLiteral("the reply announces %1 bytes, more than the %2 bytes allowed")
                       .arg(announced.toLongLong())
                       .arg(maxSize));
    });
    connect(reply, &QNetworkReply::readyRead, &loop, takeBody);
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer deadline;
    deadline.setSingleShot(true);
    // The time bound is the reply's, not this call's: a reply complete in time stays complete while
    // a call made from a slot meanwhile holds this call's return back.
    connect(reply, &QNetworkReply::finished, &deadline, &QTimer::stop);
    connect(&deadline, &QTimer::timeout, &loop, [reply, timeLimit, &giveUp] {
        if (!reply->isFinished())
            giveUp(QStringLiteral("the reply is not complete within the %1 ms allowed").arg(timeLimit));
    });
    // The deadline runs from the request and is not restarted by arriving data; the transfer
    // time-out covers silence.
    if (timeLimit > 0)
        deadline.start(timeLimit);
    // A reply that has already finished will not emit the signal again, so entering the loop then
    // would wait for a quit that never comes.
    if (!reply->isFinished())
        loop.exec();
    deadline.stop();
    // The loop also ends when the program does: a reply still coming then is no reply.
    if (!reply->isFinished())
        giveUp(QStringLiteral("the program ends before the reply is complete"));
    // This must come before the error checks: the last piece can still push the body over the
    // bound, and givenUp has to be settled when it is tested below.
    takeBody(); // what is left after the last readyRead

    const QNetworkReply::NetworkError error = reply->error();
    // The query is left out of the warnings below, as it carries the callers' values, such as the
    // text of a feedback entry.
    const QString url = LogText::of(reply->url().toString(QUrl::RemoveQuery));
    // This test has to come first, because our own abort also reports OperationCanceledError; only
    // an empty givenUp tells the transfer time-out apart from it.
    if (!givenUp.isEmpty()) {
        qWarning().noquote() << "HTTP request" << url << "abandoned:" << givenUp;
        body.clear();
    } else if (error == QNetworkReply::OperationCanceledError) {
        // Nothing of ours aborted it: the network layer's transfer time-out did.
        qWarning().noquote() << "HTTP request" << url << "abandoned: no data for" << transferTimeout << "ms";
        // The pieces that came before the silence are dropped too, so the caller gets an empty
        // body and not the start of one.
        body.clear();
    } else if (error != QNetworkReply::NoError) {
        qWarning().noquote() << "HTTP request" << url
                             << "failed:" << LogText::of(reply->errorString(), LogText::MessageLength);
        // A transfer cut short (dropped connection and the like) is no reply at all: a partial
        // body must not pass for a complete one. HTTP error pages are still returned.
        if (error <= QNetworkReply::UnknownNetworkError)
            body.clear();
    }
    // The status is absent when no HTTP response arrived, for example after a refused connection,
    // and then nothing is logged.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid())
        qDebug() << "getHttpData strUrl:" << status.toInt();
    // Deletion waits for the event loop because this function may itself run inside a slot called
    // on behalf of network objects.
    reply->deleteLater();
    return body;
}

// The parameters travel in the URL even for a POST, whose body sendAndWait leaves empty. Only the
// exact text "0" selects POST, so "00" or an empty method becomes a GET.
QString HttpInterFace::getHttpData(const QString &url, const QString &method)
{
    QNetworkRequest request(QUrl(url, QUrl::TolerantMode));
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    // The token is read anew for each request, so one changed in the store applies from the next
    // call on.
    QByteArray tokenBytes = token.toUtf8();
    // The token comes from the page: a line break in it would start a header of its own.
    if (tokenBytes.contains('\r') || tokenBytes.contains('\n')) {
        qWarning() << "HttpInterFace: line breaks removed from the token";
        // The breaks are removed and the rest is kept: a token of "ab", a line break and "c" is
        // sent as "abc".
        tokenBytes.replace('\r', QByteArray()).replace('\n', QByteArray());
    }
    request.setRawHeader(QByteArrayLiteral("token"), tokenBytes);
    qDebug().noquote() << "token:" << LogText::of(tokenBytes);

    const QString body = QString::fromUtf8(sendAndWait(request, method == QLatin1String("0")));
    qDebug().noquote() << "HttpData responseData:" << LogText::of(body);
    return body;
}

// Differs from getHttpData in leaving the token header out and in having no choice of method.
QString HttpInterFace::plainGet(const QString &url)
{
    QNetworkRequest request(QUrl(url, QUrl::TolerantMode));
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    const QString body = QString::fromUtf8(sendAndWait(request, false));
    qDebug().noquote() << LogText::of(body);
    return body;
}

qint64 HttpInterFace::getServerTime()
{
    // Reads the envelope itself instead of using check: "success" must be the JSON value true, so
    // a missing one, the number 1 or the text "true" all give 0. A caller cannot tell these from a
    // failed transfer.
    const ApiReply reply(plainGet(apiUrl(m_apiBase, kServerTimePath)));
    if (!reply.isJson())
        return 0;
    const QJsonValue success = reply.meta().value(QStringLiteral("success"));
    if (success.isBool() && success.toBool())
        return qint64(ApiReply::toInt(reply.data()));
    return 0;
}

QString HttpInterFace::osName()
{
    const QOperatingSystemVersion current = QOperatingSystemVersion::current();
    // Off Windows the device report names the system as the distribution does.
    if (current.type() != QOperatingSystemVersion::Windows)
        return QSysInfo::prettyProductName();
    return osName(current.majorVersion(), current.minorVersion());
}

QString HttpInterFace::osName(int majorVersion, int minorVersion)
{
    // Compares as a pair, the minor number counting only when the major ones are equal: for 6.2,
    // upTo(6, 1) fails on the minor number and upTo(6, 2) holds.
    const auto upTo = [majorVersion, minorVersion](int major, int minor) {
        return majorVersion < major || (majorVersion == major && minorVersion <= minor);
    };
    // The limits must stay in ascending order because the first match wins. Versions below 6.1,
    // such as 6.0, also end up here.
    if (upTo(6, 1))
        return QStringLiteral("Windows 7");
    if (upTo(6, 2))
        return QStringLiteral("Windows 8");
    if (upTo(6, 3))
        return QStringLiteral("Windows 8_1");
    // Windows 11 reports itself as 10.0 and so gets this name too; an empty text needs a major
    // number of 11 or more.
    if (majorVersion <= 10)
        return QStringLiteral("Windows 10");
    return QString();
}

// Works depth first: entries go before their folder, since only an empty folder can be removed.
// Single failures are not collected; whatever could not be deleted keeps its folder in place, and
// the final check reports that.
bool HttpInterFace::removeDir(const QString &path)
{
    // An empty path would make QDir stand for the current working directory, and the loop below
    // would empty that.
    if (path.isEmpty())
        return false;
    QDir dir(path);
    if (!dir.exists())
        return true;
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Dirs | QDir::Files | QDir::Drives | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        // A link is removed as a link: following it would empty a folder outside the tree.
        if (entry.isSymLink() || !entry.isDir())
            dir.remove(entry.fileName());
        else
            removeDir(entry.absoluteFilePath());
    }
    // An inner call may already have removed this folder with its emptied parents.
    const QString absolute = dir.absolutePath();
    // rmpath also removes the parents it finds empty, including those above the given path. For
    // a/b/c with nothing else inside, the innermost call removes c, then b, then a; the outer
    // calls find their folder gone, and the existence test turns that into success.
    return dir.rmpath(absolute) || !QFileInfo::exists(absolute);
}

// Shared by entering and leaving, which differ in the path alone. Nothing is stored, so the
// verdict's result is all the caller learns.
bool HttpInterFace::saveAttendance(const QString &path, int classId, int mode)
{
    const QString url = apiUrl(m_apiBase, path,
                               {{QStringLiteral("class_id"), QString::number(classId)},
                                {QStringLiteral("mode"), QString::number(mode)}});
    qDebug().noquote() << "bSaveAttendance Url:" << LogText::of(url);
    const QString body = getHttpData(url, QStringLiteral("0"));
    qDebug().noquote() << "bSaveAttendance ResponseData:" << LogText::of(body);
    return ApiReply(body).check(ApiReply::Rule::Message).result;
}

bool HttpInterFace::bSaveEnterAttendance(int classId, int mode)
{
    return saveAttendance(kEnterAttendancePath, classId, mode);
}

bool HttpInterFace::bSaveExitAttendance(int classId, int mode)
{
    return saveAttendance(kExitAttendancePath, classId, mode);
}

// The fields without a source here are sent with empty values, so the service still sees their
// keys. This is the one call judged by the Strict rule.
bool HttpInterFace::PostDeviceInfo(const QString &appVersion, const QString &audioInfo,
                                   const QString &cameraInfo, const QString &micInfo,
                                   const QString &cameraStatus, const QString &audioStatus,
                                   const QString &micStatus, const QString &networkQuality, int classId)
{
    const QString os = osName();
    const QString url = apiUrl(m_apiBase, kDeviceInfoPath,
                               {{QStringLiteral("app_version"), appVersion},
                                {QStringLiteral("audio_info"), audioInfo},
                                {QStringLiteral("camera_info"), cameraInfo},
                                {QStringLiteral("class_id"), QString::number(classId)},
                                {QStringLiteral("device_name"), QString()},
                                {QStringLiteral("device_number"), QString()},
                                {QStringLiteral("ip"), QString()},
                                {QStringLiteral("os_name"), os},
                                {QStringLiteral("others"), QString()},
                                {QStringLiteral("mic_info"), micInfo},
                                {QStringLiteral("camera_status"), cameraStatus},
                                {QStringLiteral("audio_status"), audioStatus},
                                {QStringLiteral("mic_status"), micStatus},
                                {QStringLiteral("network_quality"), networkQuality}});
    qDebug().noquote() << "PostDeviceInfo Url:" << LogText::of(url);
    const QString body = getHttpData(url, QStringLiteral("0"));
    qDebug().noquote() << "PostDeviceInfo:" << LogText::of(body);
    return ApiReply(body).check(ApiReply::Rule::Strict).result;
}

bool HttpInterFace::bGetGameVersion(int clientType)
{
    const QString url = apiUrl(m_apiBase, kVersionPath,
                               {{QStringLiteral("clientType"), QString::number(clientType)},
                                {QStringLiteral("userType"), QStringLiteral("1")},
                                {QStringLiteral("clientVersion"), QString()}});
    qDebug().noquote() << "bGetGameVersion:" << LogText::of(url);
    const ApiReply reply(plainGet(url));
    const ApiReply::Verdict verdict = reply.check(ApiReply::Rule::RefuseFalse);
    // When runData is false both members keep their earlier values. When it is true, a missing key
    // or a value that is not a text empties its member, because QJsonValue::toString converts
    // nothing: a version sent as the number 12 is stored as an empty text.
    if (verdict.runData) {
        const QJsonObject data = reply.data().toObject();
        version_value = data.value(QStringLiteral("version_value")).toString();
        file_url = data.value(QStringLiteral("file_url")).toString();
        qDebug().noquote() << "version_value:" << LogText::of(version_value)
                           << "file_url:" << LogText::of(file_url);
    }
    return verdict.result;
}

bool HttpInterFace::bGetQuestionContent()
{
    const QString url = apiUrl(m_apiBase, kQuestionContentPath);
    qDebug().noquote() << "bGetQuestionContent Url:" << LogText::of(url);
    const QString body = getHttpData(url, QStringLiteral("0"));
    qDebug().noquote() << "bGetQuestionContent ResponseData:" << LogText::of(body);
    const ApiReply reply(body);
    const ApiReply::Verdict verdict = reply.check(ApiReply::Rule::Message);
    // Unlike the version query, this goes through dataMap, so a number such as qq is stored as its
    // digits. A missing key empties its member.
    if (verdict.runData) {
        const QVariantMap data = dataMap(reply);
        image = data.value(QStringLiteral("image")).toString();
        qq = data.value(QStringLiteral("qq")).toString();
        slogan = data.value(QStringLiteral("slogan")).toString();
    }
    return verdict.result;
}

bool HttpInterFace::bGetQuestionList()
{
    const QString url = apiUrl(m_apiBase, kQuestionListPath);
    qDebug().noquote() << "bGetQuestionList Url:" << LogText::of(url);
    const ApiReply reply(getHttpData(url, QStringLiteral("0")));
    const ApiReply::Verdict verdict = reply.check(ApiReply::Rule::Message);
    // Without data the previous list stays, while an empty array clears it.
    if (verdict.runData && reply.hasData()) {
        // Clearing waits until the reply has been judged, so slots running during the request
        // still see the old list. No event loop runs between here and the last append, so they
        // cannot meet a half-filled one.
        feedbackList.clear();
        const QJsonArray items = reply.data().toArray();
        for (const QJsonValue &value : items) {
            // An element that is not an object still adds an entry, with zeros and an empty text,
            // so the list is as long as the array.
            const QVariantMap item = value.toObject().toVariantMap();
            FeedbackItem feedback;
            feedback.id = item.value(QStringLiteral("id")).toInt();
            feedback.type = item.value(QStringLiteral("type")).toInt();
            feedback.content = item.value(QStringLiteral("content")).toString();
            feedbackList.append(feedback);
        }
    }
    return verdict.result;
}

bool HttpInterFace::bSaveQuestion(int classId, int createUserId, int createUserType, const QString &detail,
                                  int feedbackId, int userId)
{
    const QString url = apiUrl(m_apiBase, kSaveQuestionPath,
                               {{QStringLiteral("classId"), QString::number(classId)},
                                {QStringLiteral("createUserId"), QString::number(createUserId)},
                                {QStringLiteral("createUserType"), QString::number(createUserType)},
                                {QStringLiteral("detail"), detail},
                                {QStringLiteral("feedbackId"), QString::number(feedbackId)},
                                {QStringLiteral("userId"), QString::number(userId)}});
    qDebug().noquote() << "bSaveQuestion Url:" << LogText::of(url);
    // An acknowledgement only: the reply's data is not looked at and the store stays as it was.
    return ApiReply(getHttpData(url, QStringLiteral("0"))).check(ApiReply::Rule::Message).result;
}

bool HttpInterFace::bGetQuestionScore()
{
    const QString url = apiUrl(m_apiBase, kQuestionScorePath);
    qDebug().noquote() << "bGetQuestionScore Url:" << LogText::of(url);
    const ApiReply reply(getHttpData(url, QStringLiteral("0")));
    const ApiReply::Verdict verdict = reply.check(ApiReply::Rule::Message);
    // Keeps the rules of the feedback list: no data leaves the old scores, and fields that are
    // missing or cannot be converted become 0.
    if (verdict.runData && reply.hasData()) {
        questionScores.clear();
        const QJsonArray items = reply.data().toArray();
        for (const QJsonValue &value : items) {
            const QVariantMap item = value.toObject().toVariantMap();
            QuestionScore score;
            score.question_num = item.value(QStringLiteral("question_num")).toInt();
            score.question_score = item.value(QStringLiteral("question_score")).toInt();
            questionScores.append(score);
        }
    }
    return verdict.result;
}

bool HttpInterFace::bGetStudentPreviewInfo(int classId)
{
    const QString url =
        apiUrl(m_apiBase, kPreviewPath, {{QStringLiteral("classId"), QString::number(classId)}});
    qDebug().noquote() << "bSaveResponed Url:" << LogText::of(url);
    const QString body = getHttpData(url, QStringLiteral("0"));
    qDebug().noquote() << "bSaveResponed ResponseData:" << LogText::of(body);
    const ApiReply reply(body);
    const ApiReply::Verdict verdict = reply.check(ApiReply::Rule::Message);
    if (verdict.runData) {
        // There is no hasData test here, so an accepted reply whose data is empty or not an object
        // leaves the list empty instead of keeping the old one.
        previewInfo.clear();
        const QVariantMap data = dataMap(reply);
        // The object's keys are themselves the data. The map sorts them as text, not in the order
        // sent, so "10" comes before "9".
        for (auto it = data.cbegin(); it != data.cend(); ++it)
            previewInfo.append(PreviewItem{it.key(), it.value().toInt()});
    }
    return verdict.result;
}

bool HttpInterFace::bGetStudentLastHomeworkInfo(int classId)
{
    const QString url =
        apiUrl(m_apiBase, kHomeworkPath, {{QStringLiteral("classId"), QString::number(classId)}});
    qDebug().noquote() << "bSaveResponed Url:" << LogText::of(url);
    const QString body = getHttpData(url, QStringLiteral("0"));
    qDebug().noquote() << "bSaveResponed ResponseData:" << LogText::of(body);
    const ApiReply reply(body);
    const ApiReply::Verdict verdict = reply.check(ApiReply::Rule::Message);
    if (verdict.runData) {
        homeworkInfo.clear();
        const QVariantMap data = dataMap(reply);
        // The order is that of the sorted keys, as for the preview. QVariant reads 1 and "true" as
        // true, and 0, "0", "false" and an empty text as false.
        for (auto it = data.cbegin(); it != data.cend(); ++it)
            homeworkInfo.append(HomeworkItem{it.key(), it.value().toBool()});
    }
    return verdict.result;
}

bool HttpInterFace::bGetTestEndInfo(int paperId, int classId)
{
    const QString url = apiUrl(m_apiBase, kTestEndPath,
                               {{QStringLiteral("paperId"), QString::number(paperId)},
                                {QStringLiteral("classId"), QString::number(classId)},
                                {QStringLiteral("version"), QStringLiteral("1")}});
    qDebug().noquote() << "bGetTestEndInfo Url:" << LogText::of(url);
    const QString body = getHttpData(url, QStringLiteral("0"));
    qDebug().noquote() << "bGetTestEndInfo ResponseData:" << LogText::of(body);
    const ApiReply reply(body);
    const ApiReply::Verdict verdict = reply.check(ApiReply::Rule::Message);
    // A reply whose envelope has no "success" is taken as done without touching the lists.
    if (!verdict.runData || !reply.hasSuccess() || !reply.hasData())
        return verdict.result;

    // Both lists are cleared together, so they describe the same test even when the reply brings
    // just one of them.
    questionAccuracy.clear();
    studentAccuracy.clear();
    const QJsonObject data = reply.data().toObject();
    const QVariantMap accuracy = data.value(QStringLiteral("questionAccuracy")).toObject().toVariantMap();
    for (auto it = accuracy.cbegin(); it != accuracy.cend(); ++it)
        questionAccuracy.append(QuestionAccuracy{it.key(), it.value().toString()});
    const QJsonArray students = data.value(QStringLiteral("studentAccuracy")).toArray();
    for (const QJsonValue &value : students) {
        const QJsonObject student = value.toObject();
        const QVariantMap fields = student.toVariantMap();
        StudentAccuracy entry;
        entry.userName = fields.value(QStringLiteral("userName")).toString();
        entry.userId = fields.value(QStringLiteral("userId")).toInt();
        // Taken from the JSON object as an array and stored as variants without interpreting the
        // results; a missing or different value gives an empty list. The two fields above use the
        // map for its conversions, so an id sent as "12" is read as 12.
        entry.questions = student.value(QStringLiteral("questions")).toArray().toVariantList();
        studentAccuracy.append(entry);
    }
    return verdict.result;
}
