/*
 * Paints a test picture straight into the planes of an I420 frame. The luma bands go in first,
 * then flat chroma, then a dark box at the bottom left with the decimal uid on top, so the later
 * steps overwrite the bands. The result depends only on the frame size, uid and frame index, which
 * makes it repeatable.
 */
#include "platform/rtc/SimTestPattern.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace agora {
namespace rtc {

namespace {

// 3 x 5 glyphs of the ten digits, one row per 3 low bits.
const unsigned char kDigits[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
};

// Clips to the plane, so a long uid in a narrow picture is cut off. The inner max stops a
// rectangle wholly outside from turning a negative width into a huge size_t.
void fillRect(unsigned char *plane, int stride, int planeW, int planeH, int x, int y, int w, int h,
              unsigned char value)
{
    const int x0 = std::max(0, x), y0 = std::max(0, y);
    const int x1 = std::min(planeW, x + w), y1 = std::min(planeH, y + h);
    for (int row = y0; row < y1; ++row)
        std::memset(plane + size_t(row) * stride + x0, value, size_t(std::max(0, x1 - x0)));
}

} // namespace

unsigned char SimTestPattern::bandLuma(int x, int y, int frameIndex)
{
    // Eight bands of 16 pixels, luma 48 to 188: x + y = 40 in frame 0 is band 2, so 88.
    return static_cast<unsigned char>(48 + (((x + y + frameIndex * 4) / 16) % 8) * 20);
}

void SimTestPattern::fill(media::VideoFrameI420 &frame, uid_t uid, int frameIndex)
{
    using media::IVideoFrame;
    const int w = frame.width(), h = frame.height();
    if (w <= 0 || h <= 0)
        return;
    unsigned char *y = frame.mutableBuffer(IVideoFrame::Y_PLANE);
    const int ys = frame.stride(IVideoFrame::Y_PLANE);
    // One period of the band row, copied with an offset per line.
    unsigned char period[128 + 4096];
    // 8 bands times 16 pixels; the extra room lets a copy start at any offset up to 127.
    const int periodLen = 128;
    for (int i = 0; i < periodLen + std::min(w, 4096); ++i)
        period[i] = bandLuma(i, 0, 0);
    for (int row = 0; row < h; ++row) {
        const int shift = (row + frameIndex * 4) % periodLen;
        unsigned char *line = y + size_t(row) * ys;
        for (int x = 0; x < w;) {
            const int n = std::min(w - x, 4096);
            // Chunks of 4096 are whole periods, so the bands join without a seam.
            std::memcpy(line + x, period + (shift + x) % periodLen, size_t(n));
            x += n;
        }
    }
    // Rounded up, so an odd width of 5 gets 3 chroma columns.
    const int cw = (w + 1) / 2, ch = (h + 1) / 2;
    std::memset(frame.mutableBuffer(IVideoFrame::U_PLANE), 64 + int(uid * 37u % 128u), size_t(cw) * ch);
    std::memset(frame.mutableBuffer(IVideoFrame::V_PLANE), 64 + int(uid * 91u % 128u), size_t(cw) * ch);

    const std::string text = std::to_string(uid);
    // Height 180 gives scale 7: digits 21 x 35, box 49 high.
    const int scale = std::max(1, h / 24);
    const int glyphW = 3 * scale, gap = scale;
    const int boxW = int(text.size()) * (glyphW + gap) + gap, boxH = 5 * scale + 2 * gap;
    const int bx = gap, by = h - boxH - gap;
    fillRect(y, ys, w, h, bx, by, boxW, boxH, 16);
    for (size_t i = 0; i < text.size(); ++i) {
        // In each glyph row, bit 4 is the left column: 6 lights left and middle.
        const unsigned char *glyph = kDigits[text[i] - '0'];
        const int gx = bx + gap + int(i) * (glyphW + gap);
        for (int gy = 0; gy < 5; ++gy)
            for (int gxBit = 0; gxBit < 3; ++gxBit)
                if (glyph[gy] & (4 >> gxBit))
                    fillRect(y, ys, w, h, gx + gxBit * scale, by + gap + gy * scale, scale, scale, 235);
    }
}

} // namespace rtc
} // namespace agora
