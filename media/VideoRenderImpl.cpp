#include "media/VideoRenderImpl.h"

#include "media/ImageVideo.h"

#include <QMutexLocker>

VideoRenderImpl::VideoRenderImpl(const agora::media::ExternalVideoRenderContext &context)
    : m_renderCallback(context.renderCallback)
{
    // Only a live ImageVideo is taken: the handle may name a widget that is already gone. The
    // view binds us itself, under the lock that its destruction takes too.
    ImageVideo::attachRenderer(context.view, this);
}

int VideoRenderImpl::initialize()
{
    return 0;
}

int VideoRenderImpl::deliverFrame(const agora::media::IVideoFrame &frame, int rotation, bool mirrored)
{
    QMutexLocker lock(&m_mutex);
    if (!m_view)
        return -1;
    return m_view->storeFrame(frame, rotation, mirrored);
}

void VideoRenderImpl::release()
{
    ImageVideo::detachRenderer(this);
    delete this;
}

void VideoRenderImpl::bindView(ImageVideo *view)
{
    QMutexLocker lock(&m_mutex);
    m_view = view;
}

ImageVideo *VideoRenderImpl::view()
{
    QMutexLocker lock(&m_mutex);
    return m_view;
}

void VideoRenderImpl::handleViewSizeChanged(int width, int height)
{
    agora::media::IExternalVideoRenderCallback *callback = nullptr;
    {
        QMutexLocker lock(&m_mutex);
        callback = m_renderCallback;
    }
    if (callback)
        callback->onViewSizeChanged(width, height);
}

void VideoRenderImpl::handleWidgetInvalidated()
{
    agora::media::IExternalVideoRenderCallback *callback = nullptr;
    {
        QMutexLocker lock(&m_mutex);
        m_view = nullptr;
        callback = m_renderCallback;
    }
    if (callback)
        callback->onViewDestroyed();
}
