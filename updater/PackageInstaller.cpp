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
#include <sys/stat.h>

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

// The program at path may be started: its owner may run it, and so may those who may read it.
// Whatever the package said (a package made on another system carries no modes at all). A
// program that the stage shares with the installation by a hard link becomes a file of its own
// first; anything but a plain file is left to the check that follows.
bool makeStartable(const QString &path, QString *error)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return true;
    const mode_t rights = st.st_mode & 0777;
    mode_t wanted = rights | S_IRUSR | S_IXUSR;
    if (rights & S_IRGRP)
        wanted |= S_IXGRP;
    if (rights & S_IROTH)
        wanted |= S_IXOTH;
    if (wanted == rights)
        return true;
    qDebug().noquote() << "Making" << QFileInfo(path).fileName() << "executable";
    if (st.st_nlink > 1 && !detach(path))
        return fail(error, QStringLiteral("cannot copy %1").arg(path));
    if (::chmod(QFile::encodeName(path).constData(), wanted) != 0)
        return fail(error, QStringLiteral("cannot make %1 executable").arg(path));
    return true;
}

} // namespace

const QString PackageInstaller::UpdaterName = QStringLiteral("Update");

QStringList PackageInstaller::programs()
{
    return {ClientLauncher::ClientName, UpdaterName};
}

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
    for (const QString &program : programs()) {
        if (!makeStartable(QDir(m_stage->path()).filePath(program), error))
            return false;
    }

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
