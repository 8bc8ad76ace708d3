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

    // Unpacks the archive when the "dist" folder is missing. A failed unpack leaves no
    // folder behind, so the next call tries again.
    static bool unpackIfMissing();
    // Removes the "dist" folder and unpacks the archive again.
    static bool restore();
};
