/*
 * Shows playback position on a slider in milliseconds between two time labels, and turns user
 * input on that slider into seeks. Player signals come in through showTime, showLength and reset;
 * a drag release or a groove click goes out through seekToSlider. The slider's setValue triggers
 * neither a move nor an action signal while no drag is under way, so showing the player's time
 * doesn't seek it again.
 */
#include "platform/vlc/VlcWidgetSeek.h"

#include "platform/vlc/VlcMediaPlayer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>

VlcWidgetSeek::VlcWidgetSeek(QWidget *parent)
    : QWidget(parent), m_slider(new QSlider(Qt::Horizontal, this)), m_elapsed(new QLabel(this)),
      m_length(new QLabel(this))
{
    m_slider->setFocusPolicy(Qt::NoFocus);
    m_slider->setRange(0, 0);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_elapsed);
    layout->addWidget(m_slider, 1);
    layout->addWidget(m_length);
    reset();

    // A drag changes just the elapsed label; the player is asked to seek once, on release.
    connect(m_slider, &QSlider::sliderMoved, this,
            [this](int value) { m_elapsed->setText(timeText(value)); });
    connect(m_slider, &QSlider::sliderReleased, this, &VlcWidgetSeek::seekToSlider);
    // A click on the groove steps the slider; the new position is known once the step is done.
    connect(m_slider, &QSlider::actionTriggered, this, [this](int action) {
        // SliderMove is left out because a drag already ends in sliderReleased.
        if (action != QAbstractSlider::SliderMove && action != QAbstractSlider::SliderNoAction)
            QMetaObject::invokeMethod(this, &VlcWidgetSeek::seekToSlider, Qt::QueuedConnection);
    });
}

void VlcWidgetSeek::setMediaPlayer(VlcMediaPlayer *player)
{
    // Without this the former player's signals would keep moving the bar.
    if (m_player)
        disconnect(m_player, nullptr, this, nullptr);
    m_player = player;
    reset();
    if (!player)
        return;
    connect(player, &VlcMediaPlayer::timeChanged, this, &VlcWidgetSeek::showTime);
    connect(player, &VlcMediaPlayer::lengthChanged, this, &VlcWidgetSeek::showLength);
    connect(player, &VlcMediaPlayer::stopped, this, &VlcWidgetSeek::reset);
    connect(player, &VlcMediaPlayer::end, this, &VlcWidgetSeek::reset);
    connect(player, &VlcMediaPlayer::error, this, &VlcWidgetSeek::reset);
}

QString VlcWidgetSeek::timeText(int ms)
{
    // Negative times count as zero. 3725000 ms gives 3725 seconds: hour 1, minute 62 % 60 = 2,
    // second 5, so "1:02:05".
    const int seconds = qMax(0, ms) / 1000;
    const int hours = seconds / 3600;
    const QString rest = QStringLiteral("%1:%2")
                             .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
                             .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return hours > 0 ? QString::number(hours) + QLatin1Char(':') + rest : rest;
}

QString VlcWidgetSeek::elapsedText() const
{
    return m_elapsed->text();
}

QString VlcWidgetSeek::lengthText() const
{
    return m_length->text();
}

void VlcWidgetSeek::showTime(int ms)
{
    // While the user holds the handle, playback must not pull it away.
    if (m_slider->isSliderDown())
        return;
    // setValue clamps to the maximum, so a time beyond the known length first fetches the length
    // again.
    if (m_slider->maximum() < ms && m_player)
        showLength(m_player->length());
    m_slider->setValue(ms);
    m_elapsed->setText(timeText(ms));
}

void VlcWidgetSeek::showLength(int ms)
{
    m_slider->setMaximum(qMax(0, ms));
    m_slider->setSingleStep(1000);
    // A groove click moves a twentieth of the length, at least a second: 30 seconds in a
    // ten-minute medium.
    m_slider->setPageStep(qMax(1000, ms / 20));
    m_length->setText(timeText(ms));
}

void VlcWidgetSeek::reset()
{
    m_slider->setValue(0);
    m_elapsed->setText(timeText(0));
    // With a player set the length stays, so a stopped medium still shows it.
    if (!m_player)
        showLength(0);
}

void VlcWidgetSeek::seekToSlider()
{
    const int ms = m_slider->sliderPosition();
    m_elapsed->setText(timeText(ms));
    if (m_player)
        m_player->setTime(ms);
}
