/*
 * Starts the client as a detached process, which outlives the updater, and then asks the
 * application to quit. Both public ways out meet in quit(), which acts once.
 */
#include "updater/ClientLauncher.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QtDebug>

const QString ClientLauncher::ClientName = QStringLiteral("Quillory");

ClientLauncher::ClientLauncher(const QString &installDir, QObject *parent)
    : QObject(parent), m_installDir(installDir)
{
}

QString ClientLauncher::clientPath() const
{
    return QDir(m_installDir).filePath(ClientName);
}

void ClientLauncher::startClientAndQuit()
{
    if (!m_started) {
        // Set before the launch and kept if it fails, so a second call does not try again.
        m_started = true;
        const QString program = clientPath();
        qint64 pid = 0;
        const bool started = QProcess::startDetached(program, QStringList(), m_installDir, &pid);
        qDebug() << "program" << program << "strPath" << m_installDir;
        if (started)
            qDebug() << "Client started, process" << pid;
        else
            qWarning() << "The client could not be started:" << program;
    } else {
        qDebug() << "The client was started already in this run";
    }
    quit();
}

void ClientLauncher::quitWithoutClient()
{
    quit();
}

void ClientLauncher::quit()
{
    if (m_quitting)
        return;
    // Set before the signal, so a slot that calls back into this class returns at the check above
    // instead of signalling again.
    m_quitting = true;
    qDebug() << "The updater ends";
    emit sigQuitRequested();
    // Queued, so that it also ends a run whose event loop has not started yet.
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}
