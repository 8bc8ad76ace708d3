#pragma once

#include "platform/rtc/IExternalVideoRenderFactory.h"
#include "platform/rtc/SimVideoSourcePlan.h"

#include <QHash>
#include <QObject>
#include <QPair>
#include <QVector>

class QTimer;

#include <atomic>
#include <memory>

namespace agora {
namespace rtc {

class SimRenderCallback;

// The engine's video thread: sources that run at the same rate share one clock,
// whose every tick fills each of them a test-pattern frame and hands it to the
// renderer that the render factory made for the source's view, one after the
// other (so the receiving side is woken once per tick, not once per source).
// Lives on the video thread; the engine calls it queued.
class SimVideoPipeline : public QObject
{
    Q_OBJECT

public:
    explicit SimVideoPipeline(QObject *parent = nullptr);
    ~SimVideoPipeline() override;

    void setFactory(media::IExternalVideoRenderFactory *factory);
    // Brings the sources in line with plans: sources not named stop and lose their renderer.
    void apply(const QVector<SimVideoSourcePlan> &plans);
    // Releases every renderer (the engine's release()).
    void clear();

    quint64 deliveredFrames() const { return m_delivered.load(); }
    // Time the video thread spent making pictures (not handing them over).
    quint64 generationNanos() const { return m_generationNanos.load(); }
    // Time the video thread spent in renderers: the receiving side's share of the hand-over.
    quint64 renderNanos() const { return m_renderNanos.load(); }

signals:
    // The first frame of a source's session went to its renderer.
    void firstFrame(int kind, uint uid, int width, int height);

private:
    struct Source;
    using Key = QPair<int, uint>;

    void tick(Source *source);
    void tickClock(int interval);
    // Moves source onto the clock of interval, or off every clock for 0.
    void setClock(Source *source, int interval);
    void releaseRenderer(Source *source);
    void ensureRenderer(Source *source);

    media::IExternalVideoRenderFactory *m_factory = nullptr;
    QHash<Key, Source *> m_sources;
    // Per frame interval (ms): its timer and the sources it drives, in the order they joined it.
    QHash<int, QTimer *> m_clocks;
    QHash<int, QVector<Source *>> m_clockSources;
    std::atomic<quint64> m_delivered{0};
    std::atomic<quint64> m_generationNanos{0};
    std::atomic<quint64> m_renderNanos{0};
};

} // namespace rtc
} // namespace agora

Q_DECLARE_METATYPE(agora::rtc::SimVideoSourcePlan)
