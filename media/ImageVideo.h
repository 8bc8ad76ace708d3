#pragma once

#include "platform/rtc/IVideoFrame.h"
#include "platform/rtc/RtcTypes.h"

#include <QImage>
#include <QMutex>
#include <QPixmap>
#include <QVector>
#include <QWidget>

class QTimer;
class VideoRenderImpl;

// The surface every video picture is drawn on. The engine's video thread
// stores frames through a VideoRenderImpl; paintEvent, on the main thread,
// takes the newest frame under the surface's mutex and converts and scales it
// outside the lock. Display modes: 0, 1, 2 fill the widget with rounded
// corners, 3 keeps 16:9 centred without rounding.
class ImageVideo : public QWidget
{
    Q_OBJECT

public:
    explicit ImageVideo(int displayMode, QWidget *parent = nullptr);
    ~ImageVideo() override;

    // Video thread: copies frame (reusing the held frame), emits sigFirstFrame once and sigFrame; returns 1.
    int storeFrame(const agora::media::IVideoFrame &frame, int rotation, bool mirrored);

    void setDisplayMode(int mode);
    int displayMode() const { return m_displayMode; }
    void setBlanked(bool on);
    bool isBlanked() const { return m_blanked; }
    void setFirstFrameShown(bool seen);
    void setFaceCheckRunning(bool on);
    bool isFaceCheckRunning() const;

    // The picture as last scaled by paintEvent (the face check judges the newest delivered frame).
    QImage image() const { return m_image; }
    int missCount() const { return m_missCount; }
    void setMissCount(int count) { m_missCount = count; }

    static QPixmap roundedPixmap(const QPixmap &source, int radius);

    // Renderers find their view here: only a live ImageVideo is handed out, and
    // a destroyed one makes its renderers forget it before it goes.
    static ImageVideo *attachRenderer(agora::view_t handle, VideoRenderImpl *renderer);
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
    bool takePaintFrame(int *rotation);
    void convertPaintFrame();

    QImage m_image;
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
    // Main thread only: the frame being painted and its 32-bit picture.
    agora::media::IVideoFrame *m_paintFrame = nullptr;
    QImage m_argb;
    QVector<VideoRenderImpl *> m_renderers;
};
