#include "platform/rtc/SimVideoPipeline.h"

#include "platform/rtc/SimRenderCallback.h"
#include "platform/rtc/SimTestPattern.h"
#include "platform/rtc/VideoFrameI420.h"

#include <QTimer>

#include <chrono>

namespace agora {
namespace rtc {

namespace {

// The monotonic clock is read without a system call; the thread's CPU clock is not, and
// would cost about as much as a small picture.
quint64 nowNanos()
{
    return quint64(std::chrono::duration_cast<std::chrono::nanoseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                       .count());
}

} // namespace

struct SimVideoPipeline::Source
{
    SimVideoSourcePlan plan;
    media::IExternalVideoRender *renderer = nullptr;
    view_t rendererView = nullptr;
    std::unique_ptr<SimRenderCallback> callback;
    int clock = 0; // the interval of the clock driving it; 0 while stopped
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
        if (!source)
            source = new Source;
        source->plan = plan;
        ensureRenderer(source);
        const int interval = 1000 / qBound(1, plan.fps, 120);
        setClock(source, plan.active && source->renderer ? interval : 0);
        kept.insert(key, source);
    }
    for (Source *source : qAsConst(m_sources)) {
        setClock(source, 0);
        releaseRenderer(source);
        delete source;
    }
    m_sources = kept;
}

void SimVideoPipeline::setClock(Source *source, int interval)
{
    if (source->clock == interval)
        return;
    if (source->clock) {
        QVector<Source *> &list = m_clockSources[source->clock];
        list.removeOne(source);
        if (list.isEmpty()) {
            m_clockSources.remove(source->clock);
            delete m_clocks.take(source->clock);
        }
    }
    source->clock = interval;
    if (!interval)
        return;
    m_clockSources[interval].append(source);
    if (!m_clocks.contains(interval)) {
        auto *timer = new QTimer(this);
        timer->setTimerType(Qt::PreciseTimer);
        connect(timer, &QTimer::timeout, this, [this, interval] { tickClock(interval); });
        timer->start(interval);
        m_clocks.insert(interval, timer);
    }
}

void SimVideoPipeline::tickClock(int interval)
{
    // A shared copy of the list: nothing a renderer sets off can change it under the loop.
    const QVector<Source *> sources = m_clockSources.value(interval);
    for (Source *source : sources)
        tick(source);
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
    // Making the picture is the remote camera's and network's work, not the client's: timed apart.
    const quint64 started = nowNanos();
    if (source->frame.width() != source->plan.width || source->frame.height() != source->plan.height)
        source->frame.resize(source->plan.width, source->plan.height);
    // Every renderer shares the frame read-only; the next picture goes into planes nobody reads.
    source->frame.renew();
    source->frame.setTimestamp(unsigned(source->frameIndex) * 1000u / unsigned(qMax(1, source->plan.fps)));
    SimTestPattern::fill(source->frame, source->plan.uid, source->frameIndex++);
    const quint64 made = nowNanos();
    m_generationNanos.fetch_add(made - started);
    source->renderer->deliverFrame(source->frame, source->plan.rotation, false);
    m_renderNanos.fetch_add(nowNanos() - made);
    m_delivered.fetch_add(1);
    if (source->reportedSession != source->plan.session) {
        source->reportedSession = source->plan.session;
        emit firstFrame(source->plan.kind, uint(source->plan.uid), source->plan.width, source->plan.height);
    }
}

} // namespace rtc
} // namespace agora
