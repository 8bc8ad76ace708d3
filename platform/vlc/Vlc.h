#pragma once

// Names that the classes of the libvlc layer share.
namespace Vlc {

// How the video widget crops the picture before it scales it into its area.
enum Ratio
{
    Original = 0, // the whole picture
    Ignore = 1,   // the whole picture, stretched over the widget
    R_16_9 = 2    // the centred 16:9 part of the picture
};

// The state of a media player.
enum State
{
    Idle,
    Opening,
    Buffering,
    Playing,
    Paused,
    Stopped,
    Ended,
    Error
};

} // namespace Vlc
