#include "platform/system/CrashReportCheck.h"

#include "platform/system/CrashHandler.h"
#include "platform/system/LogText.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QSaveFile>

namespace {

// Name and modification time: a second crash in the same second rewrites the same name.
QString dumpIdentity(const QFileInfo &info)
{
    return info.fileName() + QLatin1Char('\t') + QString::number(info.lastModified().toMSecsSinceEpoch());
}

// The marker holds one identity per line. An older marker held a single identity over two lines
// (name, then time); it still counts.
QStringList readIdentities(const QString &path)
{
    QFile marker(path);
    if (!marker.open(QIODevice::ReadOnly))
        return {};
    const QStringList lines =
        QString::fromUtf8(marker.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList identities;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines.at(i).contains(QLatin1Char('\t'))) {
            identities.append(lines.at(i));
        } else if (i + 1 < lines.size()) {
            identities.append(lines.at(i) + QLatin1Char('\t') + lines.at(i + 1));
            ++i;
        }
    }
    return identities;
}

} // namespace

CrashReportCheck::CrashReportCheck(const QString &workingDirectory)
    : m_workingDirectory(workingDirectory), m_dumpDirectory(CrashHandler::dumpDirectory(workingDirectory)),
      m_question(&CrashReportCheck::askWithMessageBox),
      m_starter([this](const QString &program, const QStringList &arguments) {
          return startDetached(program, arguments);
      })
{
}

void CrashReportCheck::setQuestion(Question question)
{
    m_question = std::move(question);
}

void CrashReportCheck::setStarter(Starter starter)
{
    m_starter = std::move(starter);
}

QString CrashReportCheck::markerPath() const
{
    return QDir(m_dumpDirectory).filePath(QStringLiteral("lastOffered"));
}

QFileInfoList CrashReportCheck::dumpsNewestFirst() const
{
    // Names are the crash times, so the last by name is the newest.
    return QDir(m_dumpDirectory)
        .entryInfoList({QStringLiteral("*.dmp")}, QDir::Files, QDir::Name | QDir::Reversed);
}

QString CrashReportCheck::newDump() const
{
    const QStringList offered = readIdentities(markerPath());
    const QFileInfoList dumps = dumpsNewestFirst();
    for (const QFileInfo &dump : dumps) {
        if (!offered.contains(dumpIdentity(dump)))
            return dump.fileName();
    }
    return QString();
}

void CrashReportCheck::markOffered(const QString &dump) const
{
    // Dumps that are gone need no mark; the rest keep theirs.
    const QStringList offered = readIdentities(markerPath());
    QStringList kept;
    for (const QFileInfo &info : dumpsNewestFirst()) {
        const QString identity = dumpIdentity(info);
        if (info.fileName() == dump || offered.contains(identity))
            kept.append(identity);
    }
    QSaveFile marker(markerPath());
    if (!marker.open(QIODevice::WriteOnly)) {
        qWarning() << "crash report: cannot write" << markerPath();
        return;
    }
    marker.write(kept.join(QLatin1Char('\n')).toUtf8() + '\n');
    if (!marker.commit())
        qWarning() << "crash report: cannot write" << markerPath();
}

bool CrashReportCheck::run(int userId)
{
    // One question per start: the newest dump not offered yet; an older one waits for the next.
    const QString dump = newDump();
    if (dump.isEmpty())
        return false;

    // Offered once, whatever the answer.
    markOffered(dump);

    qDebug().noquote() << "crash report: found dump" << LogText::of(dump);
    if (!m_question || !m_question())
        return false;
    const QStringList arguments = {QStringLiteral("./applog.txt"), QStringLiteral("../dmp/") + dump,
                                   QString::number(userId)};
    const bool started = m_starter && m_starter(QStringLiteral("./Brannoc"), arguments);
    if (!started)
        qWarning() << "crash report: cannot start ./Brannoc";
    return started;
}

bool CrashReportCheck::askWithMessageBox()
{
    QMessageBox box(QMessageBox::NoIcon, QCoreApplication::translate("CrashReportCheck", "Exe Csrash"),
                    QCoreApplication::translate("CrashReportCheck", "Do you want to report error?"),
                    QMessageBox::Yes | QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

bool CrashReportCheck::startDetached(const QString &program, const QStringList &arguments) const
{
    return QProcess::startDetached(program, arguments, m_workingDirectory);
}
