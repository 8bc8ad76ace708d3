#include "updater/Widget.h"

#include "app/package/VersionText.h"
#include "platform/system/FileLockWaiter.h"
#include "platform/system/LogText.h"
#include "updater/ClientLauncher.h"
#include "updater/CustomBtn.h"
#include "updater/DownLoadSoftWare.h"
#include "updater/FileIo.h"
#include "updater/InstallLock.h"
#include "updater/PackageInstaller.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGraphicsDropShadowEffect>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <QUrlQuery>
#include <QtDebug>

// Q_INIT_RESOURCE must be used outside any namespace; the pictures live in a static library.
static void initUpdaterResources()
{
    Q_INIT_RESOURCE(updater);
}

namespace {

QFont captionFont(int pixels, const char *family)
{
    QFont font(QString::fromUtf8(family));
    font.setPixelSize(pixels);
    return font;
}

} // namespace

Widget::Widget(const QString &installDir, QWidget *parent)
    : QWidget(parent), m_installDir(installDir.isEmpty() ? QDir::currentPath() : installDir)
{
    initUpdaterResources();
    setFixedSize(600, 300);
    setWindowFlag(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    m_updateStatus = -1;
    m_launcher = new ClientLauncher(m_installDir, this);
    m_lock = std::make_unique<InstallLock>(m_installDir);
    // The runs that wait for this one learn from the lock file that it took its road out.
    connect(m_launcher, &ClientLauncher::sigQuitRequested, this, [this] {
        if (m_holdsLock && !m_lock->noteEnded())
            qDebug() << "This run could not leave its word in the update lock";
    });
    initUi();
    connectSignals();
    setObjectName(QStringLiteral("Widget"));
    resize(400, 300);
    setWindowTitle(tr("Widget"));
    enterInstallation();
}

void Widget::enterInstallation()
{
    // Before anything in the installation is touched. Only the run that holds the lock clears,
    // downloads and installs. A run that another live run keeps out waits for it to end: that run
    // may exchange the installation folder and starts the client itself. A run that finds no lock
    // to be had still asks for the newest version and starts the installed client, and leaves the
    // installation and what lies beside it as they are.
    const InstallLock::State state = m_lock->tryLock();
    if (state == InstallLock::State::HeldByOther) {
        waitForOtherRun();
        return;
    }
    if (m_waiting)
        stopWaiting();
    switch (state) {
    case InstallLock::State::Held:
        m_holdsLock = true;
        if (!m_lock->noteRunning())
            qDebug() << "This run may only read the update lock";
        break;
    case InstallLock::State::HeldByOther:
        break;
    case InstallLock::State::Unusable:
        qWarning().noquote() << "The update lock beside the installation cannot be used ("
                             << LogText::of(m_lock->error(), LogText::MessageLength)
                             << "); this run changes nothing there";
        break;
    }
    if (m_holdsLock) {
        // A run that was killed half-way leaves the old or the new installation whole; what it
        // built beside it goes now.
        PackageInstaller::clearLeftovers(m_installDir);
        const QString stalePackage = QDir(m_installDir).filePath(DownLoadSoftWare::PackageName);
        if (QFile::exists(stalePackage)) {
            qDebug() << "Removing the package of an interrupted run";
            QFile::remove(stalePackage);
        }
    }
    // The files this run reads and writes from here on are those of the folder that lies at the
    // installation's path now: another run may have exchanged the one this run started in.
    if (!QDir::setCurrent(m_installDir))
        qWarning() << "Could not enter" << m_installDir;
    askForNewestVersion();
}

void Widget::waitForOtherRun()
{
    qWarning().noquote() << "Another update runs in" << LogText::of(m_installDir, LogText::MessageLength)
                         << "; this run waits for it to end";
    if (m_waiter)
        return;
    m_waiting = true;
    m_caption->setGeometry(35, 211, 530, 30);
    m_caption->setText(tr("Waiting for the update that is running"));
    m_progress->setRange(0, 0); // busy
    // Once the construction is over: the program's entry hides the window it has just built.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_waiting)
                show();
        },
        Qt::QueuedConnection);
    m_waiter = new FileLockWaiter(InstallLock::lockPath(m_installDir), this);
    connect(m_waiter, &FileLockWaiter::released, this, &Widget::otherRunEnded);
    m_waiter->start();
}

void Widget::otherRunEnded(bool ok, const QByteArray &note, const QString &error)
{
    m_waiter->deleteLater();
    m_waiter = nullptr;
    if (m_quitChosen)
        return;
    if (ok && InstallLock::saysEnded(note)) {
        // The client it started is the installed one after its update: the student has it.
        qDebug() << "The other update has ended and started the client; this run ends";
        m_launcher->quitWithoutClient();
        return;
    }
    if (ok)
        qWarning() << "The other update ended without finishing; this run takes over";
    else
        qWarning().noquote() << "The other update can no longer be waited for ("
                             << LogText::of(error, LogText::MessageLength) << ")";
    // As a run that starts now.
    enterInstallation();
}

void Widget::stopWaiting()
{
    // Hidden until an update is due, as a run that starts now.
    m_waiting = false;
    if (m_quitBox)
        m_quitBox->hide();
    hide();
    m_caption->setGeometry(250, 211, 100, 30);
    m_caption->setText(tr("Updating"));
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
}

Widget::~Widget() = default;

void Widget::initUi()
{
    m_title = new QLabel(this);
    m_title->setGeometry(103, 90, 391, 62);
    m_title->setPixmap(QPixmap(QStringLiteral(":/image/titleImage.png")));
    m_title->show();

    m_closeBtn = new CustomBtn(QStringLiteral(":/image/close_normal.png"),
                               QStringLiteral(":/image/close_hovered.png"), this);
    m_closeBtn->setGeometry(542, 2, 38, 37);

    m_caption = new QLabel(this);
    m_caption->setGeometry(250, 211, 100, 30);
    m_caption->setAlignment(Qt::AlignHCenter);
    m_caption->setFont(captionFont(16, "微软雅和"));
    QPalette palette = m_caption->palette();
    palette.setColor(QPalette::WindowText, QColor(QStringLiteral("#FFFFFF")));
    m_caption->setPalette(palette);
    m_caption->setText(tr("Updating"));

    m_progress = new QProgressBar(this);
    m_progress->setGeometry(35, 244, 530, 32);
    m_progress->setValue(0);
    m_progress->setFont(captionFont(16, "微软雅和"));
    m_progress->setStyleSheet(QStringLiteral(
        "QProgressBar {background-color: #ffffff;border-radius: 15px;text-align: center;color: #ea5413;}"
        "QProgressBar::chunk {border-radius: 16px;background-color: #1ee7ff;}"));
    m_progressShadow = new QGraphicsDropShadowEffect(this);
    m_progressShadow->setOffset(-1, 1);
    m_progressShadow->setColor(QColor(QStringLiteral("#6B6B6B")));
    m_progressShadow->setBlurRadius(15);
    m_progress->setGraphicsEffect(m_progressShadow);

    m_sureBtn = new QPushButton(tr("sure"));
    m_cancelBtn = new QPushButton(tr("cancel"));
    m_quitBox = new QMessageBox(this);
    m_quitBox->setFont(captionFont(15, "微软雅黑"));
    m_quitBox->setWindowTitle(tr("info"));
    m_quitBox->setText(tr("       quit update"));
    m_quitBox->setIcon(QMessageBox::Warning);
    m_quitBox->addButton(m_sureBtn, QMessageBox::YesRole);
    m_quitBox->addButton(m_cancelBtn, QMessageBox::NoRole);
    m_quitBox->setWindowModality(Qt::ApplicationModal);
    m_quitBox->hide();

    m_fileIo = new FileIo(this);
    m_downloader = new DownLoadSoftWare(this);
}

void Widget::askForNewestVersion()
{
    m_address = m_fileIo->readIniFile(QStringLiteral("update"), QStringLiteral("address"));
    m_installedVersion = m_fileIo->readIniFile(QStringLiteral("update"), QStringLiteral("version"));
    QUrl query(m_address + QStringLiteral("/client/get/last/client/v2"));
    QUrlQuery items;
    items.addQueryItem(QStringLiteral("clientType"), QStringLiteral("1"));
    items.addQueryItem(QStringLiteral("userType"), QStringLiteral("1"));
    // Whatever the file holds goes out encoded: "&" or "#" in it cannot change the query. An empty
    // version still goes out as "clientVersion=" (a null value would drop the "=").
    QString version = QString::fromLatin1(QUrl::toPercentEncoding(m_installedVersion));
    if (version.isNull())
        version = QLatin1String("");
    items.addQueryItem(QStringLiteral("clientVersion"), version);
    query.setQuery(items);
    m_downloader->getSoftWareVersion(query.toString(QUrl::FullyEncoded));
}

void Widget::connectSignals()
{
    connect(m_closeBtn, &CustomBtn::sigClicked, this, &Widget::vAppQuit);
    connect(m_downloader, &DownLoadSoftWare::vGetVersionFinish, this, &Widget::vGetVersionFinished);
    connect(m_downloader, &DownLoadSoftWare::vDownLoadProgress, this, &Widget::vDownLoadProgress);
    connect(m_downloader, &DownLoadSoftWare::vDownloadFinished, this, &Widget::vDownLoadFinished);
    connect(m_downloader, &DownLoadSoftWare::vGetDownloadError, this, &Widget::vDownLoadError);
    connect(m_quitBox, &QMessageBox::buttonClicked, this, &Widget::vBtnClicked);
}

// --- version check -------------------------------------------------------------------------

void Widget::vGetVersionFinished(const QByteArray &strVersion)
{
    if (checkVersionReply(m_installedVersion, strVersion) && m_downloader)
        m_downloader->downloadPackage(m_packageUrl);
}

bool Widget::checkVersionReply(const QString &installedVersion, const QByteArray &reply)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(reply, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        qWarning() << "解析Json失败" << parseError.error;
        m_launcher->startClientAndQuit();
        return false;
    }
    const QJsonObject root = document.object();
    const QJsonValue message = root.value(QStringLiteral("meta")).toObject().value(QStringLiteral("message"));
    if (message.isString() && message.toString() != QLatin1String("ok")) {
        qDebug().noquote() << "The version service says" << LogText::of(message.toString()) << "- no update";
        m_launcher->startClientAndQuit();
        return false;
    }
    const QJsonObject data = root.value(QStringLiteral("data")).toObject();
    if (data.contains(QStringLiteral("status")))
        m_updateStatus = data.value(QStringLiteral("status")).toInt(0);
    qDebug().noquote() << LogText::of(QJsonDocument(data).toJson(QJsonDocument::Compact));
    const QJsonValue newest = data.value(QStringLiteral("version_value"));
    if (newest.isString() && VersionText::isNewer(newest.toString(), installedVersion)) {
        m_newestVersion = newest.toString();
        const QJsonValue fileUrl = data.value(QStringLiteral("file_url"));
        if (fileUrl.isString())
            m_packageUrl = fileUrl.toString();
        if (m_updateStatus == 0) {
            openDownloadPage();
            close();
            m_launcher->quitWithoutClient();
            return false;
        }
        if (m_packageUrl.isEmpty()) {
            qWarning().noquote() << "Version" << LogText::of(m_newestVersion)
                                 << "is due but the reply names no package";
            m_launcher->startClientAndQuit();
            return false;
        }
        if (!m_holdsLock) {
            qWarning().noquote() << "Version" << LogText::of(m_newestVersion)
                                 << "is due, but this run does not hold the installation; the installed "
                                    "client starts";
            m_launcher->startClientAndQuit();
            return false;
        }
        qDebug().noquote() << "Updating from" << LogText::of(installedVersion) << "to"
                           << LogText::of(m_newestVersion);
        show();
        return true;
    }
    if (newest.isString())
        m_newestVersion = newest.toString();
    m_launcher->startClientAndQuit();
    return false;
}

void Widget::openDownloadPage()
{
    const QString host = QUrl(m_address).host();
    if (host.isEmpty()) {
        qWarning().noquote() << "The version service address" << LogText::of(m_address)
                             << "names no host for the download page";
        return;
    }
    const QUrl page(QStringLiteral("https://") + host + QStringLiteral("/download/"));
    qDebug().noquote() << "Opening the download page" << LogText::of(page.toString());
    if (!QDesktopServices::openUrl(page))
        qWarning() << "The download page could not be opened";
}

// --- download and install ------------------------------------------------------------------

void Widget::vDownLoadProgress(int iValue)
{
    if (m_progress && iValue > 8)
        m_progress->setValue(iValue);
}

void Widget::vDownLoadFinished(const QString &strFile)
{
    if (m_quitChosen || m_installing)
        return;
    if (m_quitBox && m_quitBox->isVisible()) {
        qDebug() << "The package is complete; it is installed unless the update is quit";
        m_pendingPackage = strFile;
        return;
    }
    installAndRestart(strFile);
}

void Widget::installAndRestart(const QString &package)
{
    m_installing = true;
    if (m_quitBox)
        m_quitBox->hide();
    PackageInstaller installer(m_installDir);
    QString error;
    // The lock file deleted or replaced under this run lets another run lock a new file there and
    // clear or stage beside the installation: this run then exchanges nothing and leaves what lies
    // there to that run.
    bool lockLost = false;
    const auto lockStands = [this, &lockLost](QString *why) {
        lockLost = !m_lock->stillHeld();
        if (lockLost && why)
            *why = QStringLiteral("the update lock %1 was removed or replaced under this run")
                       .arg(InstallLock::lockPath(m_installDir));
        return !lockLost;
    };
    if (!installer.install(package, m_newestVersion, &error, lockStands))
        qWarning().noquote() << "The update was not installed; the installed client starts:"
                             << LogText::of(error, LogText::MessageLength);
    if (lockLost)
        takeLockAgain();
    // After the exchange the package is no longer in the installation; otherwise it goes now
    // (unless another run holds the installation: that run may be downloading its own there).
    if (m_lock->stillHeld() && QFile::exists(package) && !QFile::remove(package))
        qWarning() << "Could not remove" << package;
    m_launcher->startClientAndQuit();
    installer.removeOldInstallation();
}

void Widget::takeLockAgain()
{
    auto lock = std::make_unique<InstallLock>(m_installDir);
    if (lock->tryLock() == InstallLock::State::Held) {
        // No other run is in the installation: this run holds it again and clears what it left.
        qWarning() << "This run holds the update lock again";
        m_lock = std::move(lock);
        m_lock->noteRunning();
    } else {
        qWarning() << "Another run holds the installation now; what lies there is left to it";
    }
}

void Widget::vDownLoadError(int iEvent)
{
    if (m_quitChosen)
        return;
    qWarning() << "The update ends without installing (event" << iEvent << ")";
    m_launcher->startClientAndQuit();
}

// --- quitting ------------------------------------------------------------------------------

void Widget::vAppQuit()
{
    if (m_updateStatus == 0 || !m_quitBox || m_installing || m_quitChosen)
        return;
    m_quitBox->show();
}

void Widget::vBtnClicked(QAbstractButton *button)
{
    if (m_installing || m_quitChosen)
        return;
    if (button == m_sureBtn && m_waiting) {
        // The other run starts the client when it ends; the one installed now may be exchanged.
        m_quitChosen = true;
        m_quitBox->hide();
        qDebug() << "The wait for the other update was quit; that update starts the client";
        m_launcher->quitWithoutClient();
    } else if (button == m_sureBtn) {
        m_quitChosen = true;
        if (m_downloader)
            m_downloader->stopDownload();
        if (!m_pendingPackage.isEmpty())
            QFile::remove(m_pendingPackage);
        m_pendingPackage.clear();
        qDebug() << "The update was quit; the installed client starts";
        m_launcher->startClientAndQuit();
    } else if (button == m_cancelBtn) {
        m_quitBox->hide();
        if (!m_pendingPackage.isEmpty()) {
            const QString package = m_pendingPackage;
            m_pendingPackage.clear();
            installAndRestart(package);
        }
    }
}

void Widget::closeEvent(QCloseEvent *event)
{
    // Closing the window by other means asks like the close button (the download page road
    // closes it on its way out).
    if (isVisible() && m_updateStatus != 0 && !m_installing && !m_quitChosen) {
        event->ignore();
        vAppQuit();
        return;
    }
    event->accept();
}

// --- painting and dragging -----------------------------------------------------------------

void Widget::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    const int alphas[] = {90, 78, 66, 54, 42};
    for (int pass = 0; pass < 5; ++pass) {
        const int k = 5 - pass;
        const int grow = 2 * pass;
        path.addRoundedRect(QRectF(k, k, width() - 10 + grow, height() - 10 + grow), 5, 5);
        painter.setPen(QColor(0, 0, 0, alphas[pass]));
        painter.drawPath(path);
    }
    painter.setBrush(QColor(QStringLiteral("#ea5413")));
    painter.setPen(Qt::transparent);
    painter.drawRoundedRect(QRectF(2, 2, width() - 4, height() - 4), 5, 5);
}

void Widget::mousePressEvent(QMouseEvent *event)
{
    m_dragging = true;
    m_dragOffset = event->globalPos() - pos();
}

void Widget::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging || event->buttons() == Qt::NoButton)
        return;
    const QPoint target = event->globalPos() - m_dragOffset;
    if (target.manhattanLength() > QApplication::startDragDistance()) {
        move(target);
        m_dragOffset = event->globalPos() - pos();
    }
}

void Widget::mouseReleaseEvent(QMouseEvent *event)
{
    Q_UNUSED(event)
    m_dragging = false;
}
