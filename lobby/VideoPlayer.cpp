/*
 * Plays one recorded lesson through libvlc and keeps its buttons, its ended state and a stall
 * timer in step with the media player. openMedia checks the address, creates the media and starts
 * playback. From then on the timer runs while playback is wanted, and each change of the playing
 * time starts it again. The end of the stream, an error, a stall and a refused address all lead to
 * play_end, after which the play button opens the media again. Closing stops the timer and
 * playback before the owner is told.
 */
#include "lobby/VideoPlayer.h"

#include "platform/system/LogText.h"
#include "platform/vlc/VlcCommon.h"
#include "platform/vlc/VlcInstance.h"
#include "platform/vlc/VlcMedia.h"
#include "platform/vlc/VlcMediaPlayer.h"
#include "platform/vlc/VlcWidgetSeek.h"
#include "platform/vlc/VlcWidgetVideo.h"
#include "platform/vlc/VlcWidgetVolumeSlider.h"

#include <QCloseEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QtDebug>

namespace {

// Used when the layout is built and again when full screen is left, so both give the same frame.
const int Margin = 15;

// Checkable, so that clicked(bool) carries the new state to the slots. Without focus, a button
// does not take the keyboard from the player, which needs it for Escape.
QPushButton *newPlayerButton(const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(name);
    button->setFixedSize(30, 30);
    button->setFlat(true);
    button->setCheckable(true);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

VideoPlayer::VideoPlayer(QWidget *parent) : QWidget(parent)
{
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);

    m_pVideoWidget = new VlcWidgetVideo(this);
    m_pVideoWidget->setWindowFlags(Qt::WindowStaysOnTopHint);
    m_pVideoWidget->setCropGeometry(Vlc::R_16_9);
    m_pPlayBtn = newPlayerButton(QStringLiteral("video_play"), this);
    m_pSeekWidget = new VlcWidgetSeek(this);
    m_pFullScreenBtn = newPlayerButton(QStringLiteral("video_fullscreen"), this);
    m_pVolumeSlider = new VlcWidgetVolumeSlider(this);
    // Hidden and in no layout, but still the way by which the volume is set below.
    m_pVolumeSlider->hide();

    m_pBottomLayout = new QHBoxLayout;
    m_pBottomLayout->setContentsMargins(0, 0, 0, 0);
    m_pBottomLayout->addWidget(m_pPlayBtn);
    m_pBottomLayout->addSpacing(10);
    m_pBottomLayout->addWidget(m_pSeekWidget);
    m_pBottomLayout->addSpacing(10);
    m_pBottomLayout->addWidget(m_pFullScreenBtn);
    m_pMainLayout = new QVBoxLayout(this);
    m_pMainLayout->setSpacing(0);
    m_pMainLayout->setContentsMargins(Margin, Margin, Margin, 0);
    m_pMainLayout->addWidget(m_pVideoWidget);
    // The bottom row was created without a parent; adding it here gives it to the main layout.
    m_pMainLayout->addLayout(m_pBottomLayout);

    // The instance comes first, since the media player and later the media are built on it.
    m_pInstance = new VlcInstance(VlcCommon::args(), this);
    m_pMediaPlayer = new VlcMediaPlayer(m_pInstance);
    // Player and picture have to know each other, so the link is made in both directions.
    m_pMediaPlayer->setVideoWidget(m_pVideoWidget);
    m_pVideoWidget->setMediaPlayer(m_pMediaPlayer);
    m_pVolumeSlider->setMediaPlayer(m_pMediaPlayer);
    m_pVolumeSlider->setVolume(200);
    m_pSeekWidget->setMediaPlayer(m_pMediaPlayer);

    connect(m_pPlayBtn, &QPushButton::clicked, this, &VideoPlayer::control_btn_clicked);
    connect(m_pFullScreenBtn, &QPushButton::clicked, this, &VideoPlayer::full_screen);
    connect(m_pMediaPlayer, &VlcMediaPlayer::end, this, &VideoPlayer::play_end);
    connect(m_pMediaPlayer, &VlcMediaPlayer::error, this, &VideoPlayer::play_error);

    m_pStallTimer = new QTimer(this);
    // Fires once after a full interval without a restart; progressed() keeps pushing it back.
    m_pStallTimer->setSingleShot(true);
    m_pStallTimer->setInterval(StallTimeoutMs);
    connect(m_pStallTimer, &QTimer::timeout, this, &VideoPlayer::stall_timeout);
    connect(m_pMediaPlayer, &VlcMediaPlayer::timeChanged, this, &VideoPlayer::progressed);
}

// The user of an object goes before what it uses, and deleting them by hand fixes that order,
// which QObject's own clean-up would not. The media is null if none was opened, and deleting null
// does nothing.
VideoPlayer::~VideoPlayer()
{
    delete m_pMediaPlayer;
    m_pMediaPlayer = nullptr;
    delete m_pMedia;
    m_pMedia = nullptr;
    delete m_pInstance;
    m_pInstance = nullptr;
}

void VideoPlayer::openMedia(const QString &url)
{
    if (url.isEmpty()) {
        qWarning() << "The recorded lesson has no address; the player stays idle";
        return;
    }
    // One player serves one media: once it exists, a further call opens it again without looking
    // at the address.
    if (!m_pMedia) {
        // libvlc hands an address it has no scheme for to whichever of its modules takes it, even
        // a network receiver for a plain path, which then never plays and crashes libvlc's thread
        // as it is stopped: only what the player plays reaches it, each as what it is.
        const QUrl address(url);
        // QUrl gives the scheme in lower case, so the comparisons below also match addresses
        // written in capitals.
        const QString scheme = address.scheme();
        // A plain path is taken as it is written, so a "#" or "%" in a file name is not read as
        // part of a URL. A file URL is decoded by toLocalFile, and one that names a host is not
        // accepted.
        QString file;
        if (url.startsWith(QLatin1Char('/')))
            file = url;
        else if (scheme == QLatin1String("file") && address.host().isEmpty() &&
                 address.path().startsWith(QLatin1Char('/')))
            file = address.toLocalFile();
        if (!file.isEmpty()) {
            m_pMedia = new VlcMedia(QDir::cleanPath(file), true, m_pInstance);
        } else if ((scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
                   address.isValid() && !address.host().isEmpty()) {
            // Fully encoded, so a space in the address goes out as "%20".
            m_pMedia = new VlcMedia(address.toString(QUrl::FullyEncoded), false, m_pInstance);
        }
        // Still null means that neither form matched. play_end then leaves the ended state without
        // a media, a case control_btn_clicked checks for.
        if (!m_pMedia) {
            qWarning().noquote()
                << "The recorded lesson's address is refused (the player plays local files and"
                << "http or https addresses):" << LogText::of(url);
            play_end();
            return;
        }
    }
    m_bEnded = false;
    m_pMediaPlayer->open(m_pMedia);
    // setChecked does not emit clicked, so this changes the button without running
    // control_btn_clicked.
    m_pPlayBtn->setChecked(true);
    // Comes after open, because watchProgress does nothing while the player has no media.
    watchProgress();
}

void VideoPlayer::setStallTimeout(int ms)
{
    // At least 1 ms, as an interval of 0 would time out at once.
    m_pStallTimer->setInterval(qMax(1, ms));
}

// The button has already changed when this runs, so clicked is the state the user wants: true for
// play. After the end the media has to be opened again; before it, play() resumes.
void VideoPlayer::control_btn_clicked(bool clicked)
{
    if (!clicked) {
        m_pMediaPlayer->pause();
        stopWatching();
    } else if (!m_bEnded) {
        m_pMediaPlayer->play();
        watchProgress();
    } else if (!m_pMedia) {
        // Ended without a media (its address was refused): there is nothing to play again.
        m_pPlayBtn->setChecked(false);
    } else {
        m_bEnded = false;
        m_pMediaPlayer->open(m_pMedia);
        watchProgress();
    }
}

// Also called directly for refused, broken and stalled streams. Running it twice changes nothing
// more.
void VideoPlayer::play_end()
{
    stopWatching();
    m_bEnded = true;
    m_pPlayBtn->setChecked(false);
}

void VideoPlayer::watchProgress()
{
    // Without a media no time will ever advance, and the timer would put an idle player into the
    // ended state.
    if (!m_pMediaPlayer->currentMedia())
        return;
    // No real time is -1, so the first report counts as progress even if it is 0.
    m_iLastTime = -1;
    m_pStallTimer->start();
}

void VideoPlayer::stopWatching()
{
    m_pStallTimer->stop();
}

// A repeated time is not progress: if 4000 is reported again and again, the timer runs on from the
// first report. A jump backwards is a change and counts.
void VideoPlayer::progressed(int ms)
{
    if (ms == m_iLastTime)
        return;
    m_iLastTime = ms;
    // A stopped timer means paused, ended or closed, and a late report must not start it again.
    if (m_pStallTimer->isActive())
        m_pStallTimer->start();
}

// A host that accepts and never answers, or a stream that stops arriving, leaves libvlc waiting
// with no end and no error (showing its last picture again and again): the player ends it itself.
void VideoPlayer::stall_timeout()
{
    qWarning().noquote() << "The recorded lesson stalled: no progress for" << m_pStallTimer->interval()
                         << "ms; playback given up:"
                         << LogText::of(m_pMedia ? m_pMedia->currentLocation() : QString());
    // Playback is stopped first, since libvlc would otherwise go on waiting behind the ended
    // state.
    m_pMediaPlayer->stop();
    play_end();
}

// A stream that cannot be played (refused, missing, broken) ends like one that played out.
void VideoPlayer::play_error()
{
    qWarning().noquote() << "The recorded lesson cannot be played:"
                         << LogText::of(m_pMedia ? m_pMedia->currentLocation() : QString());
    play_end();
}

// Full screen drops the margins, so that the picture reaches the edges. The button has already
// changed its own state.
void VideoPlayer::full_screen(bool clicked)
{
    if (clicked) {
        m_pMainLayout->setContentsMargins(0, 0, 0, 0);
        showFullScreen();
    } else {
        m_pMainLayout->setContentsMargins(Margin, Margin, Margin, 0);
        showNormal();
    }
    // After the end no new picture arrives to redraw the widget at its new size, so a repaint is
    // requested.
    if (m_bEnded)
        m_pVideoWidget->update();
}

// Used for Escape and the double click. Unchecking the button by code does not run full_screen, so
// margins and window are restored here.
void VideoPlayer::leaveFullScreen()
{
    m_pFullScreenBtn->setChecked(false);
    m_pMainLayout->setContentsMargins(Margin, Margin, Margin, 0);
    showNormal();
}

void VideoPlayer::mousePressEvent(QMouseEvent *event)
{
    Q_UNUSED(event);
    // Goes by the player's real state, not the button's. While it is opening, stopped or ended, a
    // click does nothing.
    switch (m_pMediaPlayer->state()) {
    case Vlc::Playing:
        m_pMediaPlayer->pause();
        m_pPlayBtn->setChecked(false);
        stopWatching();
        break;
    case Vlc::Paused:
        m_pMediaPlayer->play();
        m_pPlayBtn->setChecked(true);
        watchProgress();
        break;
    default:
        break;
    }
}

void VideoPlayer::mouseDoubleClickEvent(QMouseEvent *event)
{
    Q_UNUSED(event);
    if (isFullScreen()) {
        leaveFullScreen();
    } else {
        // Keeps the button in step, so that the next click on it arrives as false and leaves full
        // screen.
        m_pFullScreenBtn->setChecked(true);
        showFullScreen();
    }
}

void VideoPlayer::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && isFullScreen())
        leaveFullScreen();
}

// Fills the whole widget with white, which shows in the margins and around the buttons.
void VideoPlayer::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.setPen(QColor(QStringLiteral("#ffffff")));
    painter.setBrush(QColor(QStringLiteral("#ffffff")));
    painter.drawRect(0, 0, width(), height());
}

void VideoPlayer::closeEvent(QCloseEvent *event)
{
    // Stopped before playback, so that the timer cannot report a stall for a player that is
    // closed.
    stopWatching();
    m_pMediaPlayer->stop();
    event->accept();
    // The owner may close the player again from this signal; it is reported once.
    if (m_bCloseReported)
        return;
    // Set before the signal, because a close from within a receiver comes back here before emit
    // returns.
    m_bCloseReported = true;
    emit sigClose();
}
