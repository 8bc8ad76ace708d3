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

inline bool makeZip(const QString &path, const QVector<ZipEntry> &entries, int level = 6)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    for (const ZipEntry &e : entries) {
        QuaZipNewInfo info(e.name);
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
