#include "platform/system/CrashReportCheck.h"

#include "platform/system/CrashHandler.h"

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
    return info.fileName() + QLatin1Char('\n') + QString::number(info.lastModified().toMSecsSinceEpoch());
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

QString CrashReportCheck::newDump() const
{
    // Names are the crash times, so the last by name is the newest.
    const QFileInfoList dumps =
        QDir(m_dumpDirectory)
            .entryInfoList({QStringLiteral("*.dmp")}, QDir::Files, QDir::Name | QDir::Reversed);
    if (dumps.isEmpty())
        return QString();
    const QFileInfo newest = dumps.first();

    QFile marker(markerPath());
    if (marker.open(QIODevice::ReadOnly) && QString::fromUtf8(marker.readAll()) == dumpIdentity(newest))
        return QString();
    return newest.fileName();
}

bool CrashReportCheck::run(int userId)
{
    const QString dump = newDump();
    if (dump.isEmpty())
        return false;

    // Offered once, whatever the answer.
    QSaveFile marker(markerPath());
    if (marker.open(QIODevice::WriteOnly)) {
        marker.write(dumpIdentity(QFileInfo(QDir(m_dumpDirectory).filePath(dump))).toUtf8());
        marker.commit();
    }

    qDebug() << "crash report: found dump" << dump;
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
