#pragma once

#include <QString>

// The installation a run of the updater works on: the folder the student started it in. The
// system keeps a process's working folder as the folder itself, not its name, so a run started
// in the installation just before another run exchanged it finds itself in the old tree, under
// the name of a stage or of an old tree ("<parent>/.<name>.unpack-" or ".old-" and six letters
// or digits), or in no folder at all once that old tree was removed. Such a run still belongs to
// the installation at "<parent>/<name>": it works there, by that path, from its start on.
class InstallationFolder
{
public:
    // The path of the working folder: where it stands, or, when it has been removed, where it
    // stood last (the system still names it); empty when neither can be had.
    static QString workingFolder();

    // The installation of a run whose working folder is (or was last) at workingFolder: that
    // folder, or the folder whose stage or old tree it is. Empty when no folder stands there (then
    // there is no installation to work on: no log, no lock, no client).
    static QString of(const QString &workingFolder);
};
