#pragma once

#include <QString>

// The one way this program unpacks a zip archive. Every entry must stay inside the
// target folder: absolute names, ".." components and symbolic links make the whole
// archive fail. Entries are unpacked into a staging folder beside the target, which
// is moved into place (or merged over an existing target) only after every entry
// unpacked and passed its checksum; on failure the target is left as it was.
class SafeUnzip
{
public:
    static bool extractDir(const QString &archivePath, const QString &targetDir, QString *error = nullptr);

    // The entry's path relative to the target ("/" separators, "." parts dropped,
    // a trailing "/" kept for folders), or an empty text when the name is unsafe.
    static QString safeRelativePath(const QString &entryName);
};
