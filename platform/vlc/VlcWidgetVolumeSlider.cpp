/*
 * Couples a slider to a player's volume: slider changes go to the player, and a newly set player's
 * volume goes to the slider.
 */
#include "platform/vlc/VlcWidgetVolumeSlider.h"

#include "platform/vlc/VlcMediaPlayer.h"

#include <QHBoxLayout>
#include <QSlider>

VlcWidgetVolumeSlider::VlcWidgetVolumeSlider(QWidget *parent)
    : QWidget(parent), m_slider(new QSlider(Qt::Horizontal, this))
{
    m_slider->setRange(0, 200);
    m_slider->setValue(100);
    m_slider->setFocusPolicy(Qt::NoFocus);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_slider);
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
        if (m_player)
            m_player->setVolume(value);
    });
}

void VlcWidgetVolumeSlider::setMediaPlayer(VlcMediaPlayer *player)
{
    // Set before the slider moves, so the valueChanged handler already addresses the new player.
    m_player = player;
    if (player)
        m_slider->setValue(player->volume());
}

void VlcWidgetVolumeSlider::setVolume(int volume)
{
    // The slider clamps to its range, so 250 reaches the player as 200.
    m_slider->setValue(volume);
    // The slider is silent when the value did not change; the player must still hear it.
    if (m_player)
        m_player->setVolume(m_slider->value());
}

int VlcWidgetVolumeSlider::volume() const
{
    return m_slider->value();
}
