#pragma once

#include "board/Msg.h"

#include <QHash>
#include <QPointF>
#include <QString>
#include <QVector>

// One page of the board's cache: its items, oldest first. The page owns them by value, so
// removing an item or clearing the page frees it and a copied page never shares one.
class BoardPage
{
public:
    const QVector<Msg> &items() const { return m_items; }
    int size() const { return m_items.size(); }
    bool isEmpty() const { return m_items.isEmpty(); }
    void append(const Msg &item) { m_items.append(item); }
    void append(Msg &&item) { m_items.append(std::move(item)); }
    void clear() { m_items.clear(); }

    // Undo of one owner's last stroke: walks from the newest item back and removes that
    // owner's trail chunks up to and including the chunk that began the stroke ("domain_id" 1),
    // or, when the owner's newest item is a polygon, text or ellipse, that one item. Items
    // of other owners stay. Returns how many items went; `removedItems`, when given, gets them.
    int removeLastItemOf(const QString &uid, QVector<Msg> *removedItems = nullptr);

    // Removes the newest polygon or ellipse that holds the point (hundredths of the board):
    // a polygon under the odd-even rule, an ellipse by its elliptic region with the point
    // truncated to whole hundredths. Returns false when nothing is hit; `removed`, when
    // given, gets the item that went.
    bool checkCollide(const QPointF &point, QVector<Msg> *removed = nullptr);

    // Splits the text of a whole page, a JSON array of message texts, into its elements;
    // an element that is not a text gives an empty one. False when it is no JSON array.
    static bool readPageText(const QByteArray &text, QVector<QByteArray> *elements);

    // How often each message text is stored, so that a page fetched again is matched
    // against what is already here instead of being added twice.
    QHash<QByteArray, int> messageCounts() const;

private:
    QVector<Msg> m_items;
};
