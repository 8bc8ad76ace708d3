#pragma once

#include "platform/rtc/IExternalVideoRender.h"
#include "platform/rtc/IExternalVideoRenderFactory.h"

#include <QMutex>
#include <QObject>

class ImageVideo;

// The renderer the engine gets for one ImageVideo. The engine's video thread
// hands it every frame; it copies the frame into the view under its mutex.
// The engine owns it and ends it with release(). When the view is destroyed
// first, the view makes it forget the pointer, and later frames get -1; a view
// already gone when the renderer is made is never taken. Either way the render
// callback is told that the view went.
class VideoRenderImpl : public QObject, public agora::media::IExternalVideoRender
{
    Q_OBJECT

public:
    explicit VideoRenderImpl(const agora::media::ExternalVideoRenderContext &context);

    int initialize() override;
    int deliverFrame(const agora::media::IVideoFrame &frame, int rotation, bool mirrored) override;
    void release() override;

    ImageVideo *view();

public slots:
    void handleViewSizeChanged(int width, int height);
    void handleWidgetInvalidated();

private:
    friend class ImageVideo;

    ~VideoRenderImpl() override = default;
    void bindView(ImageVideo *view);

    ImageVideo *m_view = nullptr;
    agora::media::IExternalVideoRenderCallback *m_renderCallback = nullptr;
    QMutex m_mutex;
};
