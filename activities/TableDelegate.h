#pragma once

#include <QStyledItemDelegate>

// Paints the ranking table: the own-line mark in column 0, the avatar as a 26 x 26 circle in
// column 1, the name without a focus frame in column 2.
class TableDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit TableDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};
