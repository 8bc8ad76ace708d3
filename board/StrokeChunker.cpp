#include "board/StrokeChunker.h"

#include <cmath>

namespace {
bool isOrigin(const QPointF &p)
{
    return std::fabs(p.x()) < 1e-12 && std::fabs(p.y()) < 1e-12;
}
} // namespace

bool StrokeChunker::add(const QPointF &point, int phase, QVector<QPointF> *chunk)
{
    QMutexLocker locker(&m_lock);
    if (phase == First) {
        // A stroke cut short (drawing taken away before the release) leaves nothing behind.
        m_queue.clear();
        m_lastSent = QPointF();
    }
    m_queue.append(point);
    if (phase == First) {
        *chunk = m_queue;
        m_lastSent = m_queue.last();
        return true; // the press point stays queued and opens the next chunk too
    }
    if (phase == Middle && m_queue.size() < ChunkPoints)
        return false;
    if (!isOrigin(m_lastSent))
        m_queue.prepend(m_lastSent);
    *chunk = m_queue;
    m_lastSent = phase == Middle ? m_queue.last() : QPointF();
    m_queue.clear();
    return true;
}

int StrokeChunker::queued() const
{
    QMutexLocker locker(&m_lock);
    return m_queue.size();
}

QPointF StrokeChunker::lastSent() const
{
    QMutexLocker locker(&m_lock);
    return m_lastSent;
}
