#pragma once

#include "app/package/StagedDir.h"

#include <QString>
#include <QStringList>

#include <memory>

// Installs a downloaded package so that the installation folder always holds one whole
// installation, the old one or the new one, each with its own "version" in "update.ini":
// the package is laid over a copy of the installation beside it, the copy is checked and
// given the new version, and the two folders are exchanged in one step. Each step is logged
// as "Install step: ..." before it runs.
class PackageInstaller
{
public:
    static const QString UpdaterName; // "Update"
    // The programs that are started from the installation: the client, which the updater starts,
    // and the updater itself, which the student starts there. Those the new installation holds
    // are made executable whatever the package says; no other file is.
    static QStringList programs();

    explicit PackageInstaller(const QString &installDir);
    ~PackageInstaller();

    // False when anything failed; the installation is then as it was. mayProceed, when given, is
    // asked before anything beside the installation is cleared and again right before the
    // exchange: false keeps the installation and removes only this run's stage.
    bool install(const QString &packagePath, const QString &version, QString *error = nullptr,
                 const StagedDir::Guard &mayProceed = StagedDir::Guard());
    // After the new client started: the old installation, moved aside by the exchange, goes.
    void removeOldInstallation();

    // Removes what an interrupted install left beside the installation.
    static void clearLeftovers(const QString &installDir);

private:
    bool verify(QString *error) const;
    bool recordVersion(const QString &version, QString *error) const;

    QString m_installDir;
    std::unique_ptr<StagedDir> m_stage;
};
