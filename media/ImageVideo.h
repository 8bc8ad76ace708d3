#pragma once

#include "platform/rtc/IVideoFrame.h"
#include "platform/rtc/RtcTypes.h"

#include <QImage>
#include <QMutex>
#include <QPixmap>
#include <QRegion>
#include <QVector>
#include <QWidget>

class QBitmap;
class QPainter;
class QTimer;
class VideoRenderImpl;

// The surface every video picture is drawn on. The engine's video thread
// stores frames through a VideoRenderImpl (sharing the engine's planes, no
// copy); paintEvent, on the main thread, takes the newest frame under the
// surface's mutex and converts it once: straight into the window where the
// picture is shown at its own size, else into a picture kept between frames
// that one smooth draw scales into place. Display modes: 0, 1, 2 fill the
// widget with rounded corners (the picture scaled to cover the widget, its top
// left part shown), 3 keeps 16:9 centred without rounding. Where a picture is
// shown the surface is opaque, so what lies behind it is not painted first.
class ImageVideo : public QWidget
{
    Q_OBJECT

public:
    explicit ImageVideo(int displayMode, QWidget *parent = nullptr);
    ~ImageVideo() override;

    // Video thread: takes frame with the frame's own copy (which shares the engine's read-only
    // planes), emits sigFirstFrame once and sigFrame, and has the surface repainted; returns 1.
    int storeFrame(const agora::media::IVideoFrame &frame, int rotation, bool mirrored);

    void setDisplayMode(int mode);
    int displayMode() const { return m_displayMode; }
    void setBlanked(bool on);
    bool isBlanked() const { return m_blanked; }
    void setFirstFrameShown(bool seen);
    void setFaceCheckRunning(bool on);
    bool isFaceCheckRunning() const;

    // The picture as paintEvent scales it (read by the face check): in mode 3 at the frame's
    // size, else covering the widget. Made on request; null before the first painted frame.
    QImage image() const;
    int missCount() const { return m_missCount; }
    void setMissCount(int count) { m_missCount = count; }

    static QPixmap roundedPixmap(const QPixmap &source, int radius);

    // Renderers are bound to their view here: only a live ImageVideo binds one, and
    // a destroyed one makes its renderers forget it before it goes.
    static void attachRenderer(agora::view_t handle, VideoRenderImpl *renderer);
    static void detachRenderer(VideoRenderImpl *renderer);

signals:
    void sigFrame();
    void sigFirstFrame();

public slots:
    void draw_frame();
    void on_timer();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // The face check's picture: the newest delivered frame, when one came since the last call.
    QImage takeCheckPicture();
    // Where the picture goes: target in the widget, and the size of the whole picture once scaled.
    struct Placement
    {
        QRect target;
        QSize scaled;
    };
    Placement placement(const QSize &frame) const;
    QSize paintFrameSize() const;
    const QRegion &roundedClip();
    // Where paintEvent now paints every pixel: the widget's mask while it is declared opaque,
    // so that the widgets behind are not painted there first.
    QRegion coverage();
    void applyCoverage();
    // Any thread: asks the main thread for a repaint, together with other surfaces' frames.
    void requestRepaint();
    static void scheduleRepaint();
    static void repaintDueSurfaces();
    bool takePaintFrame(int *rotation);
    void convertPaintFrame();
    bool convertInPlace(QPainter &painter, const QRegion &region, const QPoint &frameOffset);
    void drawPicture(QPainter &painter, int rotation, const QSize &frame);
    static const QBitmap &roundedMask(const QSize &size, int radius);

    agora::media::IVideoFrame *m_frame = nullptr;
    int m_width = -1;
    int m_height = -1;
    int m_rotation = -1;
    int m_displayMode = 0;
    int m_missCount = 0;
    bool m_firstFrameSeen = false;
    bool m_blanked = false;
    QTimer *m_faceTimer = nullptr;

    // Guards m_frame, m_rotation, m_firstFrameSeen, m_hasNewFrame and m_framesDelivered.
    QMutex m_frameMutex;
    bool m_hasNewFrame = false;
    // Frames stored so far, and their number at the last face check (main thread).
    quint64 m_framesDelivered = 0;
    quint64 m_framesChecked = 0;
    bool m_repaintDue = false; // guarded by the surfaces' common repaint mutex
    // Main thread only: the frame being painted, its 32-bit picture (made when a draw
    // scales or turns it) and whether that holds this frame, the rotation it was painted
    // with, the rounded clip of the widget's size, and the region declared opaque.
    agora::media::IVideoFrame *m_paintFrame = nullptr;
    QImage m_argb;
    bool m_argbCurrent = false;
    bool m_pictureShown = false;
    int m_paintRotation = 0;
    QRegion m_roundedClip;
    QSize m_roundedClipSize;
    QRegion m_coverage;
    bool m_coverageQueued = false;
    QVector<VideoRenderImpl *> m_renderers;
};
