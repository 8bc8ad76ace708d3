#pragma once

#include <QPoint>
#include <QString>
#include <QWidget>

#include <memory>

class ClientLauncher;
class CustomBtn;
class DownLoadSoftWare;
class FileIo;
class FileLockWaiter;
class InstallLock;
class QAbstractButton;
class QGraphicsDropShadowEffect;
class QLabel;
class QMessageBox;
class QProgressBar;
class QPushButton;

// The updater's only window: hidden while it asks for the newest version, shown while a newer
// client downloads, then installs it and starts the client. Every road ends in ClientLauncher.
class Widget : public QWidget
{
    Q_OBJECT
public:
    // installDir: the installation this run works on (InstallationFolder); none: the working folder.
    explicit Widget(const QString &installDir = QString(), QWidget *parent = nullptr);
    ~Widget() override;

    // True when a download is to start; otherwise the road out has been taken already.
    bool checkVersionReply(const QString &installedVersion, const QByteArray &reply);

    QString installDir() const { return m_installDir; }
    QString packageUrl() const { return m_packageUrl; }
    QString newestVersion() const { return m_newestVersion; }
    int updateStatus() const { return m_updateStatus; }
    DownLoadSoftWare *downloader() const { return m_downloader; }
    ClientLauncher *launcher() const { return m_launcher; }
    QMessageBox *quitBox() const { return m_quitBox; }
    QPushButton *sureButton() const { return m_sureBtn; }
    QPushButton *cancelButton() const { return m_cancelBtn; }
    QProgressBar *progressBar() const { return m_progress; }
    CustomBtn *closeButton() const { return m_closeBtn; }
    QLabel *caption() const { return m_caption; }
    // Another run holds the installation and this run waits for it to end.
    bool isWaiting() const { return m_waiting; }

public slots:
    void vAppQuit();
    void vGetVersionFinished(const QByteArray &strVersion);
    void vDownLoadProgress(int iValue);
    void vDownLoadFinished(const QString &strFile);
    void vDownLoadError(int iEvent);
    void vBtnClicked(QAbstractButton *button);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void initUi();
    void connectSignals();
    void enterInstallation();
    void askForNewestVersion();
    void waitForOtherRun();
    void otherRunEnded(bool ok, const QByteArray &note, const QString &error);
    void stopWaiting();
    void takeLockAgain();
    void openDownloadPage();
    void installAndRestart(const QString &package);

    QString m_installDir; // by its path: an update may exchange the folder under it
    std::unique_ptr<InstallLock> m_lock;
    bool m_holdsLock = false; // only then is anything in the installation or beside it changed
    bool m_waiting = false;   // for another run that holds the installation
    FileLockWaiter *m_waiter = nullptr;
    QString m_address;
    QString m_installedVersion;
    QString m_packageUrl;
    QString m_newestVersion;
    int m_updateStatus = -1;
    FileIo *m_fileIo = nullptr;
    DownLoadSoftWare *m_downloader = nullptr;
    ClientLauncher *m_launcher = nullptr;

    QLabel *m_title = nullptr;
    CustomBtn *m_closeBtn = nullptr;
    QLabel *m_caption = nullptr;
    QProgressBar *m_progress = nullptr;
    QGraphicsDropShadowEffect *m_progressShadow = nullptr;
    QMessageBox *m_quitBox = nullptr;
    QPushButton *m_sureBtn = nullptr;
    QPushButton *m_cancelBtn = nullptr;
    bool m_dragging = false;
    QPoint m_dragOffset;

    // Install and quit exclude each other.
    bool m_installing = false;
    bool m_quitChosen = false;
    QString m_pendingPackage; // complete while the quit question was open
};
