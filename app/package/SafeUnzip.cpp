/*
 * Unpacks a zip archive into a folder, turning down the whole archive when an entry's name or type
 * is not acceptable. extractDir and replaceDir both go through unpack, which stages a new tree,
 * has extractInto fill it and commits it only when every entry succeeded. extractInto walks the
 * entries, creating folders with makeFolders and streaming contents with writeEntry. The first
 * failure ends the run and travels up as false, with its text in error. Called directly,
 * extractInto has no staging, so files written before a failure stay in the folder.
 */
#include "app/package/SafeUnzip.h"

#include "app/package/StagedDir.h"
#include "platform/system/LogText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QtDebug>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>

namespace {

// File type bits of a Unix mode, in octal: a regular file with mode 0100644 gives 0100000 under
// the mask.
constexpr quint32 kUnixTypeMask = 0170000;
constexpr quint32 kUnixRegular = 0100000;
constexpr quint32 kUnixDirectory = 0040000;

// The result is false in every case, so a caller can log, report and leave in one statement. error
// may be null.
bool fail(QString *error, const QString &text)
{
    qWarning().noquote() << "SafeUnzip:" << LogText::of(text, LogText::MessageLength);
    if (error)
        *error = text;
    return false;
}

// Compares text only, so both paths must be absolute and cleaned. The added slash keeps siblings
// out: for root /a/b, /a/b/c is inside and /a/bc is not.
bool isInside(const QString &path, const QString &root)
{
    return path == root || path.startsWith(root + QLatin1Char('/'));
}

// Writes the entry the archive currently stands on. Empty permissions leave the new file's default
// rights alone. On failure a partly written file may remain at destPath.
bool writeEntry(QuaZip &zip, const QString &destPath, QFile::Permissions permissions, QString *error)
{
    QuaZipFile in(&zip);
    if (!in.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("cannot read entry %1 (code %2)")
                               .arg(zip.getCurrentFileName())
                               .arg(in.getZipError()));
    // Always a new file: what lies there may be a hard link shared with the tree being replaced.
    QFile::remove(destPath);
    // NewOnly makes the open fail if something still lies at the path, so a removal that did not
    // work is noticed here.
    QFile out(destPath);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return fail(error, QStringLiteral("cannot write %1: %2").arg(destPath, out.errorString()));

    // Stream in small pieces so memory does not grow with the entry size.
    char buffer[64 * 1024];
    for (;;) {
        const qint64 n = in.read(buffer, sizeof buffer);
        if (n < 0)
            return fail(error, QStringLiteral("entry %1 is damaged").arg(zip.getCurrentFileName()));
        if (n == 0)
            break;
        if (out.write(buffer, n) != n)
            return fail(error, QStringLiteral("cannot write %1: %2").arg(destPath, out.errorString()));
    }
    in.close();
    if (in.getZipError() != UNZ_OK) // a checksum mismatch shows up on close
        return fail(error, QStringLiteral("entry %1 failed its checksum").arg(zip.getCurrentFileName()));
    // QFile buffers its writes, so a full disk may show up only now.
    if (!out.flush())
        return fail(error, QStringLiteral("cannot write %1: %2").arg(destPath, out.errorString()));
    // QFile's permissions hold no set-user-id, set-group-id or sticky bit.
    if (permissions != QFile::Permissions() && !out.setPermissions(permissions))
        return fail(error, QStringLiteral("cannot set the rights of %1").arg(destPath));
    return true;
}

// Creates the folders of rel below root, refusing to pass through a link or a file that already
// lies there. Checked folders are remembered.
bool makeFolders(const QString &root, const QString &rel, QSet<QString> *checked, QString *error)
{
    QString path = root;
    const QStringList parts = rel.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        path += QLatin1Char('/') + part;
        if (checked->contains(path))
            continue;
        const QFileInfo info(path);
        // Asked first because exists and isDir follow links: a link to a folder would pass as a
        // folder, and a dangling one would count as absent.
        if (info.isSymLink())
            return fail(error, QStringLiteral("%1 is a link; nothing is unpacked through it").arg(path));
        if (info.exists() && !info.isDir())
            return fail(error, QStringLiteral("%1 is a file, not a folder").arg(path));
        if (!info.exists() && !QDir().mkdir(path))
            return fail(error, QStringLiteral("cannot create folder %1").arg(path));
        checked->insert(path);
    }
    return true;
}

bool unpack(const QString &archivePath, const QString &targetDir, StagedDir::Content content, QString *error)
{
    if (targetDir.isEmpty())
        return fail(error, QStringLiteral("no target folder for %1").arg(archivePath));
    // Absolute and cleaned, as isInside needs it.
    const QString target = QDir::cleanPath(QDir(targetDir).absolutePath());
    StagedDir::clearLeftovers(target);
    StagedDir stage(target);
    // An archive lying in the target is not part of the new tree.
    const QString archive = QDir::cleanPath(QFileInfo(archivePath).absoluteFilePath());
    QStringList skip;
    if (isInside(archive, target) && archive != target)
        skip << QDir(target).relativeFilePath(archive);
    // The chain stops at the first failure, so commit is reached only with a completely unpacked
    // tree.
    if (!stage.create(content, skip, error) || !SafeUnzip::extractInto(archivePath, stage.path(), error) ||
        !stage.commit(StagedDir::ExchangeOrRenames, error))
        return false;
    stage.removeOld();
    return true;
}

} // namespace

// Gives the name with forward slashes and without empty or "." parts, or an empty string when it
// is refused. "a\.\b//c/" becomes "a/b/c/", while "/x" and "C:x" are refused. The final slash is
// kept because extractInto recognises folders by it.
QString SafeUnzip::safeRelativePath(const QString &entryName)
{
    QString name = entryName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QChar(0)))
        return QString();
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    if (drive.match(name).hasMatch())
        return QString();
    const bool isFolder = name.endsWith(QLatin1Char('/'));
    QStringList parts;
    const QStringList raw = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : raw) {
        // Refused rather than resolved, even where the result would stay inside, as in "a/../b".
        if (part == QLatin1String(".."))
            return QString();
        if (part != QLatin1String("."))
            parts << part;
    }
    // A name such as "./" ends here, and extractInto then rejects the archive.
    if (parts.isEmpty())
        return QString();
    return parts.join(QLatin1Char('/')) + (isFolder ? QStringLiteral("/") : QString());
}

// Starts from the target's present content, so files the archive does not mention are carried
// over.
bool SafeUnzip::extractDir(const QString &archivePath, const QString &targetDir, QString *error)
{
    return unpack(archivePath, targetDir, StagedDir::CopyOfTarget, error);
}

// Starts from an empty stage, so files the archive does not hold are gone afterwards.
bool SafeUnzip::replaceDir(const QString &archivePath, const QString &targetDir, QString *error)
{
    return unpack(archivePath, targetDir, StagedDir::Empty, error);
}

bool SafeUnzip::extractInto(const QString &archivePath, const QString &folder, QString *error)
{
    const QString root = QDir::cleanPath(QDir(folder).absolutePath());
    if (!QFileInfo(root).isDir())
        return fail(error, QStringLiteral("%1 is not a folder").arg(root));
    QuaZip zip(archivePath);
    if (!zip.open(QuaZip::mdUnzip))
        return fail(
            error,
            QStringLiteral("cannot open archive %1 (code %2)").arg(archivePath).arg(zip.getZipError()));

    QSet<QString> checked;
    int entries = 0;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info))
            return fail(error, QStringLiteral("cannot read the entry list of %1").arg(archivePath));
        const QString rel = safeRelativePath(info.name);
        if (rel.isEmpty())
            return fail(error, QStringLiteral("unsafe entry name \"%1\" in %2").arg(info.name, archivePath));
        // The upper half of the attributes carries the Unix mode; zero means the archive recorded
        // none.
        const quint32 unixMode = info.externalAttr >> 16;
        const quint32 unixType = unixMode & kUnixTypeMask;
        if (info.isSymbolicLink())
            return fail(error,
                        QStringLiteral("symbolic link entry \"%1\" in %2").arg(info.name, archivePath));
        // Type zero passes, since a mode may be absent. Devices, pipes and sockets are refused.
        if (unixType != 0 && unixType != kUnixRegular && unixType != kUnixDirectory)
            return fail(error, QStringLiteral("special file entry \"%1\" in %2").arg(info.name, archivePath));

        // Checks the final path once more, independently of the name check.
        const QString dest = QDir::cleanPath(root + QLatin1Char('/') + rel);
        if (!isInside(dest, root) || dest == root)
            return fail(error, QStringLiteral("unsafe entry name \"%1\" in %2").arg(info.name, archivePath));

        ++entries;
        const bool isFolder = rel.endsWith(QLatin1Char('/')) || unixType == kUnixDirectory;
        // For a file only the parent folders are made: "a/b/c.txt" gives "a/b", and "c.txt" gives
        // an empty string, which creates nothing.
        if (!makeFolders(root, isFolder ? rel : rel.section(QLatin1Char('/'), 0, -2), &checked, error))
            return false;
        if (isFolder)
            continue;
        const QFileInfo destInfo(dest);
        // A link to a folder is let through, because writeEntry removes the link itself and not
        // what it points to.
        if (destInfo.isDir() && !destInfo.isSymLink())
            return fail(error, QStringLiteral("entry \"%1\" would replace a folder").arg(info.name));
        // Owner read and write are added, so that an entry with mode 0444 ends up as 0644 and its
        // owner can still change it.
        const QFile::Permissions rights = unixMode != 0
                                              ? info.getPermissions() | QFile::ReadOwner | QFile::WriteOwner
                                              : QFile::Permissions();
        if (!writeEntry(zip, dest, rights, error))
            return false;
    }
    // The loop ends both after the last entry and on a read error; only the code tells them apart.
    if (zip.getZipError() != UNZ_OK)
        return fail(
            error, QStringLiteral("archive %1 is damaged (code %2)").arg(archivePath).arg(zip.getZipError()));
    zip.close();
    if (entries == 0)
        return fail(error, QStringLiteral("archive %1 holds nothing").arg(archivePath));
    return true;
}
