#pragma once

#include <QObject>
#include <QString>

// The one routine that ends the updater. The client "Quillory" is started from the installation
// folder at most once per run, whatever road leads here; every road ends the process.
class ClientLauncher : public QObject
{
    Q_OBJECT
public:
    static const QString ClientName; // "Quillory"

    explicit ClientLauncher(const QString &installDir, QObject *parent = nullptr);

    QString clientPath() const;
    bool hasStartedClient() const { return m_started; }

    // Starts the client (unless this run already did) and ends the updater.
    void startClientAndQuit();
    // Ends the updater without starting the client (the student was sent to the download page).
    void quitWithoutClient();

signals:
    // The updater is ending: the application's event loop is left next.
    void sigQuitRequested();

private:
    void quit();

    QString m_installDir;
    bool m_started = false;
    bool m_quitting = false;
};
