#pragma once

#include <QString>

// The local web application: "dist.zip" in the folder "dist" beside the program,
// unpacked into "dist" under the per-user configuration folder.
class LocalWebApp
{
public:
    static QString configDir();                        // created when missing
    static QString distDir();                          // configDir()/dist
    static QString sourceArchive();                    // <application dir>/dist/dist.zip
    static void setSourceArchive(const QString &path); // tests point it elsewhere

    // Unpacks the archive when the "dist" folder is missing, after clearing what an interrupted
    // unpack left. A failed unpack leaves no folder behind, so the next call tries again.
    static bool unpackIfMissing();
    // Replaces the "dist" folder with the archive's content, synchronously (main thread). Until
    // the new tree is whole the old one stays; a missing or broken archive keeps it. After a
    // restore the package versions recorded in "update.ini" ("classversion", "gameversion")
    // are cleared, so that newer packages download again.
    static bool restore();
};
