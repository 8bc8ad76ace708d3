/*
 * Draws the first two columns of a table cell by hand and leaves the rest to the standard
 * delegate. Both hand-drawn columns take their value from the display role and return early, so
 * neither the raw value nor a selection background is painted there.
 */
#include "activities/TableDelegate.h"

#include "lobby/dialogs/ImageResources.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

TableDelegate::TableDelegate(QObject *parent) : QStyledItemDelegate(parent)
{
    ImageResources::init();
}

void TableDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const
{
    const QRect r = option.rect;
    if (index.column() == 0) {
        if (index.data(Qt::DisplayRole).toBool()) {
            const QPixmap mark(QStringLiteral(":/Image/rewardstatistics/tj_icon_my.png"));
            // Centres the 32 x 22 mark: in a 60 x 40 cell it starts 14 pixels in and 9 down.
            painter->drawPixmap(r.x() + (r.width() - 32) / 2, r.y() + (r.height() - 22) / 2, mark);
        }
        return;
    }
    if (index.column() == 1) {
        const QPixmap avatar = index.data(Qt::DisplayRole).value<QPixmap>();
        QPixmap round(26, 26);
        round.fill(Qt::transparent);
        {
            // The inner block ends this painter before the finished pixmap is drawn into the cell.
            // A null avatar leaves the circle transparent.
            QPainter p(&round);
            p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
            QPainterPath circle;
            circle.addEllipse(0, 0, 26, 26);
            p.setClipPath(circle);
            if (!avatar.isNull())
                p.drawPixmap(QRect(0, 0, 26, 26), avatar);
        }
        painter->drawPixmap(r.x() + (r.width() - 26) / 2, r.y() + (r.height() - 26) / 2, round);
        return;
    }
    // The option is const, so the focus flag is cleared on a copy.
    QStyleOptionViewItem plain(option);
    initStyleOption(&plain, index);
    plain.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, plain, index);
}
