#pragma once

#include <QString>
#include <QUrl>

// The unpacked courseware: one folder per document, "PPT/<name>" under the per-user
// configuration folder, holding the document's pages beside the courseware player
// ("playIndex.html"). Names come from the network (download file names, document ids of room
// messages and of the room state), so each must be one plain folder name before it becomes a
// path.
class CoursewareFolder
{
public:
    // The longest name, in UTF-8 bytes, that a file system takes as one folder name.
    static constexpr int MaxNameBytes = 255;

    // One path component: not empty, no "/", "\", ":" or NUL, not "." or "..", at most
    // MaxNameBytes bytes.
    static bool isSafeName(const QString &name);
    // The folder that holds every document's folder.
    static QString rootDir();
    // The folder of that name; the empty text when the name is unsafe.
    static QString path(const QString &name);
    // The player page of a document (a file URL); an empty URL when the id is unsafe.
    static QUrl playerUrl(const QString &docId);
};
