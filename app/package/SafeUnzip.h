#pragma once

#include <QString>

// The one way both programs unpack a zip archive. Every entry must stay inside the target
// folder: absolute names, ".." components, symbolic links, special files and entries that
// would pass through a link already lying in the target make the whole archive fail, as does
// an entry that fails its checksum. Files keep their permission bits (never set-user-id).
//
// The target is never changed piece by piece: the new tree is built beside it (StagedDir) and
// swapped in whole, so the target holds either its old tree or its new one.
class SafeUnzip
{
public:
    // Lays the archive over the target: files of the archive replace those of the same name,
    // the target's other files stay. A missing target is created.
    static bool extractDir(const QString &archivePath, const QString &targetDir, QString *error = nullptr);
    // Makes the target hold exactly the archive's content.
    static bool replaceDir(const QString &archivePath, const QString &targetDir, QString *error = nullptr);

    // Unpacks every entry into an existing folder, in place. Files are written as new files
    // (a hard link lying there is replaced, never written through). For building a stage; on
    // failure the folder holds part of the archive.
    static bool extractInto(const QString &archivePath, const QString &folder, QString *error = nullptr);

    // The entry's path relative to the target ("/" separators, "." parts dropped,
    // a trailing "/" kept for folders), or an empty text when the name is unsafe.
    static QString safeRelativePath(const QString &entryName);
};
