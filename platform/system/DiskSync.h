#pragma once

#include <QString>

// Puts what was written into a folder tree on the disk itself, so that a power cut right after a
// rename that publishes the tree finds whole files, not empty ones:
//
//   DiskSync::syncTree(stage, &error);   // every file's data, every folder's entries
//   rename(stage, target);
//   DiskSync::syncFolder(parent);        // the rename itself
class DiskSync
{
public:
    // Every regular file and every folder below root and root itself, the deepest first. Links
    // are not followed. False, with the reason, when the disk refuses a sync.
    static bool syncTree(const QString &root, QString *error = nullptr);
    // One folder's entries (names added, removed or renamed in it).
    static bool syncFolder(const QString &folder, QString *error = nullptr);
};
