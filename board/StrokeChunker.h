#pragma once

#include <QMutex>
#include <QPointF>
#include <QVector>

// Cuts the points of a local stroke into the chunks that go to the room. The press point
// goes out alone at once (phase 1) and stays queued; then a chunk (phase 2) leaves whenever
// 11 points are queued, and the rest at the release (phase 3). Every chunk after the first
// begins with the last point of the chunk before it, so the chunks join without gaps; a
// last point at exactly (0,0) counts as none and is not repeated. Thread-safe.
class StrokeChunker
{
public:
    enum Phase
    {
        First = 1,
        Middle = 2,
        Last = 3
    };
    static constexpr int ChunkPoints = 11;

    // Adds a point; when a chunk is due, fills `chunk` with its points and returns true.
    // A first point starts a new stroke, whatever an unfinished one left queued.
    bool add(const QPointF &point, int phase, QVector<QPointF> *chunk);

    int queued() const;
    QPointF lastSent() const;

private:
    mutable QMutex m_lock;
    QVector<QPointF> m_queue;
    QPointF m_lastSent;
};
