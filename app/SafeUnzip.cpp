/*
 * Unpacks a zip archive into a folder by way of a temporary staging folder. extractDir passes each
 * entry through safeRelativePath and a type check and lets writeEntry stream it into staging; the
 * target's content is touched only once the whole archive has been read without error. The
 * finished tree then becomes the target in one rename, or mergeInto moves it file by file over
 * what is there. Failures report through fail, and the staging folder deletes itself on the way
 * out.
 */
#include "app/SafeUnzip.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtDebug>

#include <memory>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>

namespace {

// These are the file type bits of a Unix mode, with the permission bits masked off: 0100644 &
// 0170000 gives 0100000, a regular file.
constexpr quint32 kUnixTypeMask = 0170000;
constexpr quint32 kUnixRegular = 0100000;
constexpr quint32 kUnixDirectory = 0040000;

// The constant false lets callers report and leave in one statement. The text is logged even when
// the caller passes no error pointer.
bool fail(QString *error, const QString &text)
{
    qWarning().noquote() << "SafeUnzip:" << text;
    if (error)
        *error = text;
    return false;
}

bool isInside(const QString &path, const QString &root)
{
    // The added slash keeps neighbours out: "/t/app2" begins with "/t/app" but does not lie in it.
    // Both paths must already be in the same clean or canonical form, since only text is compared.
    return path == root || path.startsWith(root + QLatin1Char('/'));
}

// Reads the entry the archive currently stands on, so the caller's walk must not move meanwhile. A
// failure may leave a partial file, which goes with the staging folder.
bool writeEntry(QuaZip &zip, const QString &destPath, QString *error)
{
    QuaZipFile in(&zip);
    if (!in.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("cannot read entry %1 (code %2)")
                               .arg(zip.getCurrentFileName())
                               .arg(in.getZipError()));
    QFile out(destPath);
    // Truncating means that of two entries with the same name the later one wins.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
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
    // Buffered bytes may fail only now, on a full disk for example; the destructor would write
    // them without reporting it.
    if (!out.flush())
        return fail(error, QStringLiteral("cannot write %1: %2").arg(destPath, out.errorString()));
    return true;
}

// Moves every staged file over the target, replacing files of the same name.
bool mergeInto(const QString &staging, const QString &target, QString *error)
{
    // Resolved once, so that a target itself reached through a link still compares equal to the
    // resolved folders of its files.
    const QString canonicalTarget = QFileInfo(target).canonicalFilePath();
    QDirIterator it(staging, QDir::Dirs | QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    // Files are only listed during the walk and moved afterwards, because moving them would change
    // the tree under the iterator. By then the folders they need exist too.
    QStringList files;
    while (it.hasNext()) {
        const QString src = it.next();
        const QString rel = QDir(staging).relativeFilePath(src);
        const QString dest = target + QLatin1Char('/') + rel;
        if (it.fileInfo().isDir()) {
            if (!QDir().mkpath(dest))
                return fail(error, QStringLiteral("cannot create folder %1").arg(dest));
        } else {
            files << rel;
        }
    }
    for (const QString &rel : qAsConst(files)) {
        const QString dest = target + QLatin1Char('/') + rel;
        const QFileInfo destInfo(dest);
        // A link already lying in the target must not carry files out of it.
        if (!isInside(destInfo.dir().canonicalPath(), canonicalTarget))
            return fail(error, QStringLiteral("%1 leads outside the target").arg(dest));
        // A real folder is not replaced by a file of the same name, whereas a link to a folder
        // passes and is removed as a link below.
        if (destInfo.isDir() && !destInfo.isSymLink())
            return fail(error, QStringLiteral("%1 is a folder in the target").arg(dest));
        // exists() follows links and is false for a dangling one, hence the second test. The old
        // file has to go first because QFile::rename does not overwrite. Files moved before a
        // later failure stay moved.
        if ((destInfo.exists() || destInfo.isSymLink()) && !QFile::remove(dest))
            return fail(error, QStringLiteral("cannot replace %1").arg(dest));
        if (!QFile::rename(staging + QLatin1Char('/') + rel, dest))
            return fail(error, QStringLiteral("cannot move %1 into place").arg(dest));
    }
    return true;
}

} // namespace

// Returns the cleaned name, or an empty text to refuse it. "a\b/./c" becomes "a/b/c", while
// "a/../b" is refused although it would stay inside.
QString SafeUnzip::safeRelativePath(const QString &entryName)
{
    QString name = entryName;
    // Comes before the tests so that "..\x" and "\x" are caught by the same rules as their
    // forward-slash forms.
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
        if (part == QLatin1String(".."))
            return QString();
        if (part != QLatin1String("."))
            parts << part;
    }
    if (parts.isEmpty())
        return QString();
    // The trailing slash is put back because extractDir recognises folder entries by it.
    return parts.join(QLatin1Char('/')) + (isFolder ? QStringLiteral("/") : QString());
}

bool SafeUnzip::extractDir(const QString &archivePath, const QString &targetDir, QString *error)
{
    // QDir would read an empty name as the current working directory.
    if (targetDir.isEmpty())
        return fail(error, QStringLiteral("no target folder for %1").arg(archivePath));
    const QString target = QDir::cleanPath(QDir(targetDir).absolutePath());
    const QFileInfo targetInfo(target);
    if (targetInfo.exists() && !targetInfo.isDir())
        return fail(error, QStringLiteral("target %1 is not a folder").arg(target));

    QuaZip zip(archivePath);
    if (!zip.open(QuaZip::mdUnzip))
        return fail(
            error,
            QStringLiteral("cannot open archive %1 (code %2)").arg(archivePath).arg(zip.getZipError()));

    const QString parent = targetInfo.absolutePath();
    if (!QDir().mkpath(parent))
        return fail(error, QStringLiteral("cannot create folder %1").arg(parent));
    // Staging beside the target normally keeps both on one file system, which a plain rename
    // needs. A target "/data/dist" is staged in "/data/.dist.unpack-" plus six random characters.
    std::unique_ptr<QTemporaryDir> staging(new QTemporaryDir(
        parent + QStringLiteral("/.") + targetInfo.fileName() + QStringLiteral(".unpack-XXXXXX")));
    if (!staging->isValid() && targetInfo.isDir()) {
        // The parent may be read-only (an installation folder): stage inside the target.
        staging.reset(new QTemporaryDir(target + QStringLiteral("/.unpack-XXXXXX")));
    }
    if (!staging->isValid())
        return fail(error, QStringLiteral("cannot create a staging folder for %1").arg(target));
    const QString stagingRoot = QDir::cleanPath(staging->path());

    int entries = 0;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info))
            return fail(error, QStringLiteral("cannot read the entry list of %1").arg(archivePath));
        const QString rel = safeRelativePath(info.name);
        if (rel.isEmpty())
            return fail(error, QStringLiteral("unsafe entry name \"%1\" in %2").arg(info.name, archivePath));
        // The upper half of the attributes holds the Unix mode when the archive records one:
        // 0x81A40000 >> 16 is 0100644, so the type is 0100000. A type of 0 means none was
        // recorded, and the entry is then judged by its name.
        const quint32 unixType = (info.externalAttr >> 16) & kUnixTypeMask;
        if (info.isSymbolicLink())
            return fail(error,
                        QStringLiteral("symbolic link entry \"%1\" in %2").arg(info.name, archivePath));
        // Devices, pipes and sockets end here; only files and folders are unpacked.
        if (unixType != 0 && unixType != kUnixRegular && unixType != kUnixDirectory)
            return fail(error, QStringLiteral("special file entry \"%1\" in %2").arg(info.name, archivePath));

        const QString dest = QDir::cleanPath(stagingRoot + QLatin1Char('/') + rel);
        // Tests the final path once more, independently of the name check, and also refuses an
        // entry that would stand for the staging folder itself.
        if (!isInside(dest, stagingRoot) || dest == stagingRoot)
            return fail(error, QStringLiteral("unsafe entry name \"%1\" in %2").arg(info.name, archivePath));

        ++entries;
        if (rel.endsWith(QLatin1Char('/')) || unixType == kUnixDirectory) {
            if (!QDir().mkpath(dest))
                return fail(error, QStringLiteral("cannot create folder for \"%1\"").arg(info.name));
            continue;
        }
        // Archives need not list a folder before its files, or at all.
        if (!QDir().mkpath(QFileInfo(dest).absolutePath()))
            return fail(error, QStringLiteral("cannot create folder for \"%1\"").arg(info.name));
        if (!writeEntry(zip, dest, error))
            return false;
        // Owner read and write are added so that a file packed as 0444 ends up as 0644 and can be
        // replaced later. Without a recorded mode the default rights stay.
        if ((info.externalAttr >> 16) != 0)
            QFile::setPermissions(dest, info.getPermissions() | QFile::ReadOwner | QFile::WriteOwner);
    }
    // goToNextFile returns false at the end of the list and on an error alike; the code tells
    // which it was.
    if (zip.getZipError() != UNZ_OK)
        return fail(
            error, QStringLiteral("archive %1 is damaged (code %2)").arg(archivePath).arg(zip.getZipError()));
    zip.close();
    if (entries == 0)
        return fail(error, QStringLiteral("archive %1 holds nothing").arg(archivePath));

    // A missing or empty target is replaced in one rename; otherwise merge over it.
    const bool emptyTarget =
        !targetInfo.exists() ||
        QDir(target).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // If staging lies inside the target, its hidden folder makes the target count as not empty, so
    // this branch never tries to rename a folder onto its own parent.
    if (emptyTarget) {
        // The empty folder is removed because the rename needs a free name. If the rename then
        // fails, the folder is made again below and filled by the merge.
        if (targetInfo.exists())
            QDir().rmdir(target);
        if (QDir().rename(stagingRoot, target)) {
            // The staged tree is now the target itself, so the temporary folder gives up its claim
            // to delete it.
            staging->setAutoRemove(false);
            // The staging folder was private; give the target the usual folder rights.
            QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                              QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                              QFile::ExeOther);
            return true;
        }
        if (!QDir().mkpath(target))
            return fail(error, QStringLiteral("cannot create folder %1").arg(target));
    }
    return mergeInto(stagingRoot, target, error);
}
