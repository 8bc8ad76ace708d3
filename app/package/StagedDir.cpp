#include "app/package/StagedDir.h"

#include "platform/system/DiskSync.h"
#include "platform/system/LogText.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QVector>
#include <QtDebug>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int exchangePaths(const char *from, const char *to)
{
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_EXCHANGE);
}

StagedDir::ExchangeFunction s_exchange = nullptr;

bool fail(QString *error, const QString &text)
{
    qWarning().noquote() << "StagedDir:" << LogText::of(text, LogText::MessageLength);
    if (error)
        *error = text;
    return false;
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool pathExists(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// Removes a folder tree, or a single entry; links are removed, never followed.
bool removeEntry(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        return QDir(path).removeRecursively();
    return !pathExists(path) || QFile::remove(path);
}

bool isSkipped(const QString &rel, const QStringList &skip)
{
    for (const QString &s : skip) {
        if (rel == s || rel.startsWith(s + QLatin1Char('/')))
            return true;
    }
    return false;
}

// The stage is a QTemporaryDir made from the stage prefix and this template: its name ends in six
// letters or digits, and the old tree moved aside takes the same six.
const QString kUniqueTemplate = QStringLiteral("XXXXXX");
// What follows the target's name in the names of its stage and of its old tree moved aside.
const QString kStageMark = QStringLiteral(".unpack-");
const QString kAsideMark = QStringLiteral(".old-");

QString prefixOf(const QString &target, const QString &mark)
{
    const QFileInfo info(QDir::cleanPath(QDir(target).absolutePath()));
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + mark;
}

// Only the forms this target's own stages and old trees take: "<prefix>" and six letters or digits.
// Another folder's (say "<name>.old-1") begins the same but goes on past them.
bool isOwnLeftover(const QString &fileName, const QString &prefix)
{
    if (!fileName.startsWith(prefix) || fileName.size() != prefix.size() + kUniqueTemplate.size())
        return false;
    for (int i = prefix.size(); i < fileName.size(); ++i) {
        const QChar c = fileName.at(i);
        if (c.unicode() > 127 || !c.isLetterOrNumber())
            return false;
    }
    return true;
}

const QFile::Permissions kFolderRights = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                         QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                         QFile::ExeOther;

} // namespace

StagedDir::StagedDir(const QString &target) : m_target(QDir::cleanPath(QDir(target).absolutePath())) {}

StagedDir::~StagedDir()
{
    if (!m_committed && !m_stage.isEmpty() && !removeEntry(m_stage))
        qWarning() << "StagedDir: could not remove the stage" << m_stage;
    removeOld();
}

QString StagedDir::stagePrefix(const QString &target)
{
    return prefixOf(target, kStageMark);
}

QString StagedDir::asidePrefix(const QString &target)
{
    return prefixOf(target, kAsideMark);
}

QString StagedDir::targetOf(const QString &path)
{
    const QFileInfo info(QDir::cleanPath(QDir(path).absolutePath()));
    const QString fileName = info.fileName();
    for (const QString &mark : {kStageMark, kAsideMark}) {
        // ".<name><mark>" and the six, with a name of at least one character.
        const int nameLength = fileName.size() - 1 - mark.size() - kUniqueTemplate.size();
        if (nameLength < 1 || !fileName.startsWith(QLatin1Char('.')))
            continue;
        const QString target = QDir(info.absolutePath()).filePath(fileName.mid(1, nameLength));
        if (isOwnLeftover(fileName, QFileInfo(prefixOf(target, mark)).fileName()))
            return target;
    }
    return QString();
}

void StagedDir::setExchangeFunction(ExchangeFunction exchange)
{
    s_exchange = exchange;
}

void StagedDir::clearLeftovers(const QString &target)
{
    const QString clean = QDir::cleanPath(QDir(target).absolutePath());
    const QFileInfo info(clean);
    const QDir parent(info.absolutePath());
    const QString stageName = QFileInfo(stagePrefix(clean)).fileName();
    const QString asideName = QFileInfo(asidePrefix(clean)).fileName();
    // By exact form, not by pattern: the name of a folder beside this one (its stages and its
    // lock among them) may begin like this folder's leftovers, and a name may hold pattern signs.
    QFileInfoList found;
    const QFileInfoList entries = parent.entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Time);
    for (const QFileInfo &f : entries) {
        if (isOwnLeftover(f.fileName(), stageName) || isOwnLeftover(f.fileName(), asideName))
            found.append(f);
    }
    if (found.isEmpty())
        return;

    QString keep;
    if (!pathExists(clean)) {
        // Killed between moving the old tree aside and moving the new one in: the old tree is
        // the whole one we know of (newest first, should there be several).
        for (const QFileInfo &f : found) {
            if (!f.fileName().startsWith(asideName) || !f.isDir())
                continue;
            if (QDir().rename(f.absoluteFilePath(), clean)) {
                qWarning().noquote() << "StagedDir: put the old tree back in" << clean << "from"
                                     << f.fileName();
            } else {
                qWarning().noquote() << "StagedDir: could not put" << f.absoluteFilePath() << "back in"
                                     << clean;
                keep = f.absoluteFilePath();
            }
            break;
        }
    }
    for (const QFileInfo &f : found) {
        const QString path = f.absoluteFilePath();
        if (path == keep || !pathExists(path))
            continue;
        qWarning().noquote() << "StagedDir: removing" << path << "left by an interrupted unpack";
        if (!removeEntry(path))
            qWarning().noquote() << "StagedDir: could not remove all of" << path;
    }
}

bool StagedDir::create(Content content, const QStringList &skip, QString *error)
{
    if (!m_stage.isEmpty())
        return fail(error, QStringLiteral("the stage of %1 exists already").arg(m_target));
    const QFileInfo targetInfo(m_target);
    if (targetInfo.exists() && !targetInfo.isDir())
        return fail(error, QStringLiteral("target %1 is not a folder").arg(m_target));
    if (!QDir().mkpath(targetInfo.absolutePath()))
        return fail(error, QStringLiteral("cannot create folder %1").arg(targetInfo.absolutePath()));

    QTemporaryDir stage(stagePrefix(m_target) + kUniqueTemplate);
    if (!stage.isValid())
        return fail(error,
                    QStringLiteral("cannot create a stage beside %1: %2").arg(m_target, stage.errorString()));
    stage.setAutoRemove(false);
    m_stage = QDir::cleanPath(stage.path());
    // Before anything is written into it, so that a write error met on the way is heard of.
    m_disk = std::make_unique<DiskSync>(m_stage);

    if (content == CopyOfTarget && targetInfo.isDir()) {
        if (!copyTarget(skip, error))
            return false; // the destructor removes the stage
        QFile::setPermissions(m_stage, targetInfo.permissions());
    } else {
        // The temporary folder was private; the new tree gets the usual folder rights.
        QFile::setPermissions(m_stage, kFolderRights);
    }
    return true;
}

bool StagedDir::copyTarget(const QStringList &skip, QString *error)
{
    const QDir from(m_target);
    QVector<QPair<QString, QFile::Permissions>> folders;
    QDirIterator it(m_target, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        const QFileInfo info = it.fileInfo();
        const QString rel = from.relativeFilePath(src);
        if (isSkipped(rel, skip))
            continue;
        const QString dest = m_stage + QLatin1Char('/') + rel;
        const QByteArray srcName = QFile::encodeName(src);
        const QByteArray destName = QFile::encodeName(dest);
        if (info.isSymLink()) {
            char link[PATH_MAX];
            const ssize_t n = ::readlink(srcName.constData(), link, sizeof link);
            if (n < 0 || n >= ssize_t(sizeof link))
                return fail(error, QStringLiteral("cannot read the link %1").arg(src));
            if (::symlink(QByteArray(link, int(n)).constData(), destName.constData()) != 0)
                return fail(error, QStringLiteral("cannot copy the link %1: %2").arg(src, systemError()));
        } else if (info.isDir()) {
            // Writable while the copy fills it; its own rights are set at the end.
            if (::mkdir(destName.constData(), 0700) != 0)
                return fail(error, QStringLiteral("cannot create folder %1: %2").arg(dest, systemError()));
            folders.append(qMakePair(dest, info.permissions()));
        } else if (info.isFile()) {
            if (::link(srcName.constData(), destName.constData()) != 0 && !QFile::copy(src, dest))
                return fail(error, QStringLiteral("cannot copy %1 into the stage").arg(src));
        } else {
            qWarning().noquote() << "StagedDir: leaving out" << LogText::of(src, LogText::MessageLength)
                                 << "(neither file, folder nor link)";
        }
    }
    for (auto f = folders.crbegin(); f != folders.crend(); ++f)
        QFile::setPermissions(f->first, f->second);
    return true;
}

bool StagedDir::commit(SwapMode mode, QString *error, const Guard &mayProceed)
{
    if (m_stage.isEmpty() || m_committed)
        return fail(error, QStringLiteral("no stage to put in place of %1").arg(m_target));
    const QByteArray stageName = QFile::encodeName(m_stage);
    const QByteArray targetName = QFile::encodeName(m_target);
    // The new tree is on the disk before any name points to it: a power cut after the step below
    // finds whole files, the old tree's or the new one's.
    QString syncError;
    if (!m_disk->flush(&syncError))
        return fail(error, syncError + QStringLiteral("; the old tree is kept"));
    QString refusal;
    if (mayProceed && !mayProceed(&refusal))
        return fail(error, refusal + QStringLiteral("; the old tree is kept"));

    if (!pathExists(m_target)) {
        if (::rename(stageName.constData(), targetName.constData()) != 0)
            return fail(error,
                        QStringLiteral("cannot move the stage to %1: %2").arg(m_target, systemError()));
        m_committed = true;
        syncParent();
        return true;
    }

    const ExchangeFunction exchange = s_exchange ? s_exchange : &exchangePaths;
    if (exchange(stageName.constData(), targetName.constData()) == 0) {
        m_old = m_stage; // the stage's name now holds the old tree
        m_committed = true;
        syncParent();
        return true;
    }
    const int code = errno;
    const bool refused = code == EINVAL || code == ENOSYS || code == ENOTSUP || code == EOPNOTSUPP;
    const QString why = QString::fromLocal8Bit(std::strerror(code));
    if (!refused || mode == ExchangeOnly)
        return fail(error, QStringLiteral("cannot exchange %1 with its new tree (%2); the old tree is kept")
                               .arg(m_target, why));

    qWarning().noquote() << "StagedDir: the file system cannot exchange" << m_target << "(" << why
                         << "); moving it aside instead";
    const QString aside = asidePrefix(m_target) + m_stage.mid(stagePrefix(m_target).size());
    const QByteArray asideName = QFile::encodeName(aside);
    if (::rename(targetName.constData(), asideName.constData()) != 0)
        return fail(error, QStringLiteral("cannot move %1 aside: %2").arg(m_target, systemError()));
    if (::rename(stageName.constData(), targetName.constData()) != 0) {
        const QString moveError = systemError();
        if (::rename(asideName.constData(), targetName.constData()) != 0)
            qCritical().noquote() << "StagedDir: the old tree of" << m_target << "stays in" << aside
                                  << "and is put back at the next unpack";
        return fail(error, QStringLiteral("cannot move the stage to %1: %2").arg(m_target, moveError));
    }
    m_old = aside;
    m_committed = true;
    syncParent();
    return true;
}

void StagedDir::syncParent() const
{
    QString syncError;
    if (!DiskSync::syncFolder(QFileInfo(m_target).absolutePath(), &syncError))
        qWarning().noquote() << "StagedDir: the new tree of" << m_target << "is in place;" << syncError;
}

bool StagedDir::removeOld()
{
    if (m_old.isEmpty())
        return true;
    if (!removeEntry(m_old)) {
        qWarning().noquote() << "StagedDir: could not remove all of the old tree" << m_old;
        return false;
    }
    m_old.clear();
    return true;
}
