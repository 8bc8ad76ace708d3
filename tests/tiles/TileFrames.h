#pragma once

#include "platform/rtc/VideoFrameI420.h"

#include <QColor>
#include <QImage>
#include <QPainter>

#include <libyuv/convert.h>

// Camera frames made from pictures, as the engine would deliver them.
namespace TileFrames {

inline agora::media::VideoFrameI420 frameOf(const QImage &picture)
{
    using agora::media::IVideoFrame;
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    agora::media::VideoFrameI420 frame(argb.width(), argb.height());
    libyuv::ARGBToI420(argb.constBits(), argb.bytesPerLine(), frame.mutableBuffer(IVideoFrame::Y_PLANE),
                       frame.stride(IVideoFrame::Y_PLANE), frame.mutableBuffer(IVideoFrame::U_PLANE),
                       frame.stride(IVideoFrame::U_PLANE), frame.mutableBuffer(IVideoFrame::V_PLANE),
                       frame.stride(IVideoFrame::V_PLANE), argb.width(), argb.height());
    return frame;
}

// A 240 x 180 picture, its left half one colour and its right half another.
inline QImage halves(QColor left, QColor right)
{
    QImage picture(240, 180, QImage::Format_ARGB32);
    QPainter painter(&picture);
    painter.fillRect(0, 0, 120, 180, left);
    painter.fillRect(120, 0, 120, 180, right);
    return picture;
}

} // namespace TileFrames
