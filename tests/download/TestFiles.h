#pragma once

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QtTest>

// Small file helpers the download tests share.
namespace TestFiles {

inline QByteArray read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void write(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Every entry below dir (hidden ones too), relative and sorted.
inline QStringList tree(const QString &dir)
{
    QStringList out;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(dir).relativeFilePath(it.next());
    out.sort();
    return out;
}

// Every entry below dir with what identifies it: a folder's rights, a file's rights and bytes,
// a link's target. Two equal manifests are byte-identical trees.
inline QMap<QString, QByteArray> manifest(const QString &dir)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        QByteArray id = QByteArray::number(int(info.permissions()), 8);
        if (info.isSymLink())
            id = "link " + info.symLinkTarget().toUtf8();
        else if (info.isDir())
            id += " folder";
        else
            id += " file " + read(path);
        out.insert(QDir(dir).relativeFilePath(path), id);
    }
    return out;
}

} // namespace TestFiles
