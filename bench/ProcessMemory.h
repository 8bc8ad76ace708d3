#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QMultiHash>

// Memory of a process together with every process it started (a browser's helper processes),
// read from Linux /proc:
//
//   const ProcessMemory::Sample m = ProcessMemory::ofTree(client.processId());
//   m.rssKb, m.pssKb, m.processes
//
// Resident memory counts pages shared between the processes once in each of them; the
// proportional figure shares them out, so it is the one that adds up across processes.
class ProcessMemory
{
public:
    struct Sample
    {
        qint64 rssKb = 0;
        qint64 pssKb = 0;
        int processes = 0;
    };

    static Sample ofTree(qint64 root)
    {
        Sample sample;
        if (root <= 0)
            return sample;
        for (qint64 pid : tree(root)) {
            const qint64 rss = fieldKb(QStringLiteral("/proc/%1/status").arg(pid), "VmRSS:");
            if (rss < 0)
                continue; // gone meanwhile
            sample.rssKb += rss;
            sample.pssKb +=
                qMax<qint64>(0, fieldKb(QStringLiteral("/proc/%1/smaps_rollup").arg(pid), "Pss:"));
            ++sample.processes;
        }
        return sample;
    }

    // The root and its descendants.
    static QList<qint64> tree(qint64 root)
    {
        QMultiHash<qint64, qint64> children;
        const QStringList entries =
            QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &entry : entries) {
            bool number = false;
            const qint64 pid = entry.toLongLong(&number);
            if (!number)
                continue;
            QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            // "pid (name) state ppid ...": the name may hold spaces and brackets, so read after
            // the last ')'.
            const QByteArray line = stat.readAll();
            const QList<QByteArray> rest = line.mid(line.lastIndexOf(')') + 2).split(' ');
            if (rest.size() > 1)
                children.insert(rest.at(1).toLongLong(), pid);
        }
        QList<qint64> found{root};
        for (int i = 0; i < found.size(); ++i)
            found += children.values(found.at(i));
        return found;
    }

    static qint64 fieldKb(const QString &path, const char *field)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray &line : f.readAll().split('\n'))
            if (line.startsWith(field))
                return line.mid(qstrlen(field)).trimmed().split(' ').first().toLongLong();
        return -1;
    }
};
