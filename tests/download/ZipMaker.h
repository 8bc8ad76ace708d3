#pragma once

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QMetaType>
#include <QString>
#include <QVector>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

// Builds small zip archives in tests, including entries no honest packer would write.
struct ZipEntry
{
    QString name;
    QByteArray data;
    quint32 unixMode = 0100644; // 0120777 makes a symbolic link whose data is the link target
};
Q_DECLARE_METATYPE(ZipEntry)
Q_DECLARE_METATYPE(QVector<ZipEntry>)

// The host that "made" the archive, as its entries name it: a packer on Unix keeps the files' modes
// in the high half of each entry's external attributes; one on MS-DOS or Windows keeps only the
// DOS attributes there (archive, folder) and no mode at all.
enum class ZipHost : uint
{
    MsDos = 0,
    Unix = 3
};

inline bool makeZip(const QString &path, const QVector<ZipEntry> &entries, int level = 6,
                    ZipHost host = ZipHost::Unix)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QuaZip zip(path);
    zip.setOsCode(uint(host));
    if (!zip.open(QuaZip::mdCreate))
        return false;
    for (const ZipEntry &e : entries) {
        QuaZipNewInfo info(e.name);
        if (host == ZipHost::MsDos)
            info.externalAttr = e.name.endsWith(QLatin1Char('/')) ? 0x10 : 0x20;
        else
            info.externalAttr = e.unixMode << 16;
        QuaZipFile out(&zip);
        if (!out.open(QIODevice::WriteOnly, info, nullptr, 0, Z_DEFLATED, level))
            return false;
        if (out.write(e.data) != e.data.size())
            return false;
        out.close();
        if (out.getZipError() != ZIP_OK)
            return false;
    }
    zip.close();
    return zip.getZipError() == ZIP_OK;
}
