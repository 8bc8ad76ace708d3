#include "updater/PackageInstaller.h"

#include "app/package/SafeUnzip.h"
#include "platform/system/LogText.h"
#include "updater/ClientLauncher.h"
#include "updater/FileIo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtDebug>

#include <cstdio>

namespace {

bool fail(QString *error, const QString &text)
{
    qWarning().noquote() << "The update cannot be installed:" << LogText::of(text, LogText::MessageLength);
    if (error)
        *error = text;
    return false;
}

void logStep(const char *step)
{
    qDebug() << "Install step:" << step;
}

// The stage shares its files with the installation by hard links: a file changed in place must
// first become a file of its own.
bool detach(const QString &path)
{
    if (!QFileInfo::exists(path))
        return true;
    const QString copy = path + QStringLiteral(".new");
    QFile::remove(copy);
    return QFile::copy(path, copy) &&
           std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(path).constData()) == 0;
}

} // namespace

PackageInstaller::PackageInstaller(const QString &installDir)
    : m_installDir(QDir::cleanPath(QDir(installDir).absolutePath()))
{
}

PackageInstaller::~PackageInstaller() = default;

void PackageInstaller::clearLeftovers(const QString &installDir)
{
    StagedDir::clearLeftovers(installDir);
}

bool PackageInstaller::install(const QString &packagePath, const QString &version, QString *error,
                               const StagedDir::Guard &mayProceed)
{
    QString why;
    if (mayProceed && !mayProceed(&why))
        return fail(error, why + QStringLiteral("; the installation is kept"));
    clearLeftovers(m_installDir);
    m_stage.reset(new StagedDir(m_installDir));

    logStep("staging");
    const QString package = QDir::cleanPath(QFileInfo(packagePath).absoluteFilePath());
    QStringList skip;
    if (package.startsWith(m_installDir + QLatin1Char('/')))
        skip << QDir(m_installDir).relativeFilePath(package);
    if (!m_stage->create(StagedDir::CopyOfTarget, skip, error))
        return fail(error, error ? *error : QStringLiteral("no stage"));

    logStep("unpacking");
    if (!SafeUnzip::extractInto(package, m_stage->path(), error))
        return fail(error, error ? *error : QStringLiteral("the package did not unpack"));

    logStep("verifying");
    if (!verify(error))
        return false;

    logStep("recording the version");
    if (!recordVersion(version, error))
        return false;

    logStep("exchanging");
    if (!m_stage->commit(StagedDir::ExchangeOnly, error, mayProceed))
        return fail(error, error ? *error : QStringLiteral("the exchange failed"));
    // The working folder followed the old tree; go to the new one, where the client starts.
    if (!QDir::setCurrent(m_installDir))
        qWarning() << "Could not enter" << m_installDir;
    logStep("installed");
    return true;
}

bool PackageInstaller::verify(QString *error) const
{
    const QFileInfo client(QDir(m_stage->path()).filePath(ClientLauncher::ClientName));
    if (!client.isFile() || !client.isExecutable())
        return fail(error,
                    QStringLiteral("the new installation has no executable \"%1\"").arg(client.fileName()));
    return true;
}

bool PackageInstaller::recordVersion(const QString &version, QString *error) const
{
    FileIo ini(nullptr, m_stage->path());
    if (!detach(ini.filePath()))
        return fail(error, QStringLiteral("cannot copy %1").arg(ini.filePath()));
    if (!ini.writeIniFile(QStringLiteral("update"), QStringLiteral("version"), version) ||
        ini.readIniFile(QStringLiteral("update"), QStringLiteral("version")) != version)
        return fail(error, QStringLiteral("cannot record the version in %1").arg(ini.filePath()));
    return true;
}

void PackageInstaller::removeOldInstallation()
{
    if (!m_stage || !m_stage->isCommitted())
        return;
    logStep("removing the old installation");
    if (m_stage->removeOld())
        logStep("done");
}
