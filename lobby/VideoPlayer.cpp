#include "lobby/VideoPlayer.h"

#include "platform/vlc/VlcCommon.h"
#include "platform/vlc/VlcInstance.h"
#include "platform/vlc/VlcMedia.h"
#include "platform/vlc/VlcMediaPlayer.h"
#include "platform/vlc/VlcWidgetSeek.h"
#include "platform/vlc/VlcWidgetVideo.h"
#include "platform/vlc/VlcWidgetVolumeSlider.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtDebug>

namespace {

const int Margin = 15;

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
    m_pMainLayout->addLayout(m_pBottomLayout);

    m_pInstance = new VlcInstance(VlcCommon::args(), this);
    m_pMediaPlayer = new VlcMediaPlayer(m_pInstance);
    m_pMediaPlayer->setVideoWidget(m_pVideoWidget);
    m_pVideoWidget->setMediaPlayer(m_pMediaPlayer);
    m_pVolumeSlider->setMediaPlayer(m_pMediaPlayer);
    m_pVolumeSlider->setVolume(200);
    m_pSeekWidget->setMediaPlayer(m_pMediaPlayer);

    connect(m_pPlayBtn, &QPushButton::clicked, this, &VideoPlayer::control_btn_clicked);
    connect(m_pFullScreenBtn, &QPushButton::clicked, this, &VideoPlayer::full_screen);
    connect(m_pMediaPlayer, &VlcMediaPlayer::end, this, &VideoPlayer::play_end);
    connect(m_pMediaPlayer, &VlcMediaPlayer::error, this, &VideoPlayer::play_error);
}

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
    if (url.isEmpty())
        return;
    if (!m_pMedia)
        m_pMedia = new VlcMedia(url, false, m_pInstance);
    m_bEnded = false;
    m_pMediaPlayer->open(m_pMedia);
    m_pPlayBtn->setChecked(true);
}

void VideoPlayer::control_btn_clicked(bool clicked)
{
    if (!clicked) {
        m_pMediaPlayer->pause();
    } else if (!m_bEnded) {
        m_pMediaPlayer->play();
    } else {
        m_bEnded = false;
        if (m_pMedia)
            m_pMediaPlayer->open(m_pMedia);
    }
}

void VideoPlayer::play_end()
{
    m_bEnded = true;
    m_pPlayBtn->setChecked(false);
}

// A stream that cannot be played (refused, missing, broken) ends like one that played out.
void VideoPlayer::play_error()
{
    qWarning() << "The recorded lesson cannot be played:"
               << (m_pMedia ? m_pMedia->currentLocation() : QString());
    play_end();
}

void VideoPlayer::full_screen(bool clicked)
{
    if (clicked) {
        m_pMainLayout->setContentsMargins(0, 0, 0, 0);
        showFullScreen();
    } else {
        m_pMainLayout->setContentsMargins(Margin, Margin, Margin, 0);
        showNormal();
    }
    if (m_bEnded)
        m_pVideoWidget->update();
}

void VideoPlayer::leaveFullScreen()
{
    m_pFullScreenBtn->setChecked(false);
    m_pMainLayout->setContentsMargins(Margin, Margin, Margin, 0);
    showNormal();
}

void VideoPlayer::mousePressEvent(QMouseEvent *event)
{
    Q_UNUSED(event);
    switch (m_pMediaPlayer->state()) {
    case Vlc::Playing:
        m_pMediaPlayer->pause();
        m_pPlayBtn->setChecked(false);
        break;
    case Vlc::Paused:
        m_pMediaPlayer->play();
        m_pPlayBtn->setChecked(true);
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
        m_pFullScreenBtn->setChecked(true);
        showFullScreen();
    }
}

void VideoPlayer::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && isFullScreen())
        leaveFullScreen();
}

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
    m_pMediaPlayer->stop();
    event->accept();
    // The owner may close the player again from this signal; it is reported once.
    if (m_bCloseReported)
        return;
    m_bCloseReported = true;
    emit sigClose();
}
