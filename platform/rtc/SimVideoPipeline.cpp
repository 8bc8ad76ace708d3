#include "platform/rtc/SimVideoPipeline.h"

#include "platform/rtc/SimRenderCallback.h"
#include "platform/rtc/SimTestPattern.h"
#include "platform/rtc/VideoFrameI420.h"

#include <QTimer>

namespace agora {
namespace rtc {

struct SimVideoPipeline::Source
{
    SimVideoSourcePlan plan;
    media::IExternalVideoRender *renderer = nullptr;
    view_t rendererView = nullptr;
    std::unique_ptr<SimRenderCallback> callback;
    QTimer *timer = nullptr;
    media::VideoFrameI420 frame;
    int frameIndex = 0;
    int reportedSession = -1;
};

SimVideoPipeline::SimVideoPipeline(QObject *parent) : QObject(parent) {}

SimVideoPipeline::~SimVideoPipeline()
{
    clear();
}

void SimVideoPipeline::setFactory(media::IExternalVideoRenderFactory *factory)
{
    m_factory = factory;
    for (Source *source : qAsConst(m_sources))
        ensureRenderer(source);
}

void SimVideoPipeline::apply(const QVector<SimVideoSourcePlan> &plans)
{
    QHash<Key, Source *> kept;
    for (const SimVideoSourcePlan &plan : plans) {
        const Key key(plan.kind, plan.kind == SimVideoSourcePlan::Remote ? uint(plan.uid) : 0u);
        Source *source = m_sources.take(key);
        if (!source) {
            source = new Source;
            source->timer = new QTimer(this);
            source->timer->setTimerType(Qt::PreciseTimer);
            connect(source->timer, &QTimer::timeout, this, [this, source] { tick(source); });
        }
        source->plan = plan;
        ensureRenderer(source);
        const int interval = 1000 / qBound(1, plan.fps, 120);
        if (plan.active && source->renderer) {
            if (!source->timer->isActive() || source->timer->interval() != interval)
                source->timer->start(interval);
        } else {
            source->timer->stop();
        }
        kept.insert(key, source);
    }
    for (Source *source : qAsConst(m_sources)) {
        releaseRenderer(source);
        delete source->timer;
        delete source;
    }
    m_sources = kept;
}

void SimVideoPipeline::clear()
{
    apply({});
}

void SimVideoPipeline::releaseRenderer(Source *source)
{
    if (source->renderer)
        source->renderer->release();
    source->renderer = nullptr;
    source->rendererView = nullptr;
    source->callback.reset();
}

void SimVideoPipeline::ensureRenderer(Source *source)
{
    // A destroyed view whose address came back for a new surface needs a new renderer.
    const bool stale = source->callback && source->callback->viewDestroyed();
    if (source->renderer && source->rendererView == source->plan.view && !stale)
        return;
    releaseRenderer(source);
    if (!source->plan.view || !m_factory)
        return;
    source->callback = std::make_unique<SimRenderCallback>();
    media::ExternalVideoRenderContext context;
    context.renderCallback = source->callback.get();
    context.view = source->plan.view;
    context.renderMode = RENDER_MODE_HIDDEN;
    source->renderer = m_factory->createRenderInstance(context);
    if (!source->renderer) {
        source->callback.reset();
        return;
    }
    source->rendererView = source->plan.view;
    source->renderer->initialize();
}

void SimVideoPipeline::tick(Source *source)
{
    if (!source->renderer || !source->plan.active)
        return;
    // A view that told us it is gone gets no more pictures.
    if (source->callback && source->callback->viewDestroyed())
        return;
    if (source->frame.width() != source->plan.width || source->frame.height() != source->plan.height)
        source->frame.resize(source->plan.width, source->plan.height);
    source->frame.setTimestamp(unsigned(source->frameIndex) * 1000u / unsigned(qMax(1, source->plan.fps)));
    SimTestPattern::fill(source->frame, source->plan.uid, source->frameIndex++);
    source->renderer->deliverFrame(source->frame, source->plan.rotation, false);
    m_delivered.fetch_add(1);
    if (source->reportedSession != source->plan.session) {
        source->reportedSession = source->plan.session;
        emit firstFrame(source->plan.kind, uint(source->plan.uid), source->plan.width, source->plan.height);
    }
}

} // namespace rtc
} // namespace agora
