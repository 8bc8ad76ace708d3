/*
 * Edits and reads the item list of one page. Both removals scan from the newest item, hand over
 * what they take and draw nothing, so the caller has to redraw. The two other methods serve the
 * loading of a fetched page: one splits its text into messages, the other counts the messages
 * already held.
 */
#include "board/BoardPage.h"

#include "board/JsonCursor.h"

#include <QDebug>
#include <QPolygonF>
#include <QRegion>

#include <cmath>

int BoardPage::removeLastItemOf(const QString &uid, QVector<Msg> *removedItems)
{
    int removed = 0;
    // Counting down keeps the remaining indexes right after a removal. For one owner's chunks
    // start, middle, end, `removedItems` gets end, middle, start and the result is 3.
    for (int i = m_items.size() - 1; i >= 0; --i) {
        const Msg &item = m_items.at(i);
        if (item.uid() != uid)
            continue;
        const DrawMessage &m = item.message();
        if (!m.json)
            continue; // unreadable items are not part of any stroke
        const bool whole = m.command != DrawMessage::Command::Trail;
        // A shape is a stroke of its own: it never ends a run of trail chunks.
        if (whole && removed > 0)
            break;
        // Read before the removal, since `m` refers into the item that leaves the list.
        const bool first = m.startsStroke();
        if (removedItems)
            removedItems->append(m_items.takeAt(i));
        else
            m_items.removeAt(i);
        ++removed;
        if (first)
            break;
    }
    return removed;
}

bool BoardPage::checkCollide(const QPointF &point, QVector<Msg> *removed)
{
    bool hit = false;
    // The limit keeps the int conversion of the ellipse test in range; NaN and infinities hit
    // nothing.
    const bool usable = std::isfinite(point.x()) && std::isfinite(point.y()) && std::fabs(point.x()) < 1e9 &&
                        std::fabs(point.y()) < 1e9;
    if (!usable)
        qWarning() << "whiteboard: hit test at an unusable point";
    for (int i = m_items.size() - 1; usable && i >= 0; --i) {
        const Msg &item = m_items.at(i);
        if (item.kind() == Msg::Polygon) {
            hit = QPolygonF(item.points()).containsPoint(point, Qt::OddEvenFill);
            if (hit)
                qDebug() << "checkCollide() Polygon";
        } else if (item.kind() == Msg::Ellipse) {
            const QPoint whole(int(point.x()), int(point.y()));
            hit = item.rect().contains(whole) && QRegion(item.rect(), QRegion::Ellipse).contains(whole);
            if (hit)
                qDebug() << "checkCollide() Circle";
        }
        if (hit) {
            if (removed)
                removed->append(m_items.takeAt(i));
            else
                m_items.removeAt(i);
            break;
        }
    }
    if (!hit)
        qDebug() << "checkCollide() No";
    qDebug() << "checkCollide ret" << hit;
    return hit;
}

QHash<QByteArray, int> BoardPage::messageCounts() const
{
    QHash<QByteArray, int> counts;
    counts.reserve(m_items.size());
    for (const Msg &item : m_items)
        ++counts[item.jsonUtf8()];
    return counts;
}

bool BoardPage::readPageText(const QByteArray &text, QVector<QByteArray> *elements)
{
    JsonCursor c(text);
    const bool read = c.forEachElement([elements](JsonCursor &e) {
        QByteArray element;
        if (!e.readString(&element)) {
            // Drop whatever a failed read left, so that the element counts as empty but keeps its
            // place in the list.
            element.clear();
            if (!e.skipValue())
                return false;
        }
        elements->append(element);
        return true;
    });
    if (read && c.finish())
        return true;
    // All or nothing: elements read before the failure are dropped too.
    elements->clear();
    return false;
}
