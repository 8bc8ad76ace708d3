#pragma once

#include <QString>

// Puts what was written into a folder tree on the disk itself, so that a power cut right after a
// rename that publishes the tree finds whole files, not empty ones. The file system that holds
// the tree is flushed once, after everything was written, rather than file by file:
//
//   DiskSync disk(stage);           // before the tree is written
//   ... write the tree into stage ...
//   disk.flush(&error);             // every file's data, every folder's entries
//   rename(stage, target);
//   DiskSync::syncFolder(parent);   // the rename itself
//
// Made before the writing, the object also hears of write errors the kernel meets while writing
// the tree out in the background.
class DiskSync
{
public:
    explicit DiskSync(const QString &folder);
    ~DiskSync();
    DiskSync(const DiskSync &) = delete;
    DiskSync &operator=(const DiskSync &) = delete;

    // Everything waiting for the folder's file system goes to the disk. Where the kernel cannot
    // flush one file system, every one is flushed. False, with the reason, when the folder could
    // not be opened or the disk reported a write error since this object was made.
    bool flush(QString *error = nullptr);

    // One folder's entries (names added, removed or renamed in it).
    static bool syncFolder(const QString &folder, QString *error = nullptr);

    // The flush of a file system (0 or -1 with errno, as syncfs). Tests put in one that records
    // the call or fails; nullptr restores the real one.
    using FlushFunction = int (*)(int fd);
    static void setFlushFunction(FlushFunction flushFunction);

private:
    QString m_folder;
    int m_fd = -1;
    int m_openError = 0;
};
