/*
 * Draws the cells of columns 2 to 4 as icons and leaves the other columns to the standard
 * delegate. paint() takes the display value of the index, turns it into one or more icon paths and
 * centres the icons vertically as 24 pixels high. Answers go through answerOf() and iconFor(), so
 * deciding what an entry means stays apart from choosing its picture. The icon columns skip the
 * base class painting, so each of them ends with its own rightBorder() call.
 */
#include "activities/PrimerTableDelegate.h"

#include "lobby/dialogs/ImageResources.h"

#include <QPainter>
#include <QPixmap>

namespace {

void rightBorder(QPainter *painter, const QRect &r)
{
    painter->save();
    painter->setPen(QPen(QColor(255, 149, 11, 255), 1));
    // The last pixel column inside the cell: a cell at x 168 with width 270 gets its line at 437.
    painter->drawLine(r.x() + r.width() - 1, r.y(), r.x() + r.width() - 1, r.y() + r.height());
    painter->restore();
}

void centred(QPainter *painter, const QRect &r, const QString &path, int width)
{
    // The width is passed in because the icons differ (23 and 24 pixels); an odd remainder is
    // rounded down by the integer division.
    painter->drawPixmap(r.x() + (r.width() - width) / 2, r.y() + (r.height() - 24) / 2, QPixmap(path));
}

} // namespace

PrimerTableDelegate::PrimerTableDelegate(QObject *parent) : QStyledItemDelegate(parent)
{
    ImageResources::init();
}

PrimerTableDelegate::Answer PrimerTableDelegate::answerOf(const QVariant &entry)
{
    // A null entry (JSON null) would otherwise compare equal to 0.
    if (!entry.isValid() || entry.isNull())
        return Answer::None;
    if (entry == QVariant(1))
        return Answer::Right;
    if (entry == QVariant(0))
        return Answer::Wrong;
    return Answer::None;
}

QString PrimerTableDelegate::iconFor(Answer answer)
{
    switch (answer) {
    case Answer::Right:
        return QStringLiteral(":/Image/primertestgeneral/tj_icon_truth.png");
    case Answer::Wrong:
        return QStringLiteral(":/Image/primertestgeneral/tj_icon_wrong.png");
    case Answer::None:
        break;
    }
    // Reached for None, and for a value outside the enum as well.
    return QStringLiteral(":/Image/primertestgeneral/tj_icon_none.png");
}

void PrimerTableDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                const QModelIndex &index) const
{
    const QRect r = option.rect;
    const QVariant value = index.data(Qt::DisplayRole);
    switch (index.column()) {
    case 2: {
        const QVariantList answers = value.toList();
        painter->save();
        // Questions past the cell's width are cut at its edge, not painted over the next columns.
        painter->setClipRect(r, Qt::IntersectClip);
        const int y = r.y() + (r.height() - 24) / 2;
        for (int i = 0; i < answers.size(); ++i) {
            // In a cell 270 pixels wide the icons start at offsets 5, 62, 119, 176 and 233; the
            // sixth would start at 290, so the loop ends there.
            const int x = r.x() + 5 + IconStep * i;
            if (x >= r.x() + r.width())
                break;
            painter->drawPixmap(x, y, QPixmap(iconFor(answerOf(answers.at(i)))));
        }
        painter->restore();
        // Drawn after the icons and outside their clip, so an icon cut at the edge cannot cover
        // the line.
        rightBorder(painter, r);
        return;
    }
    case 3:
        centred(painter, r,
                value.toBool() ? QStringLiteral(":/Image/primertestgeneral/ti_ic_worknor.png")
                               : QStringLiteral(":/Image/primertestgeneral/ti_ic_workdis.png"),
                23);
        rightBorder(painter, r);
        return;
    case 4:
        centred(painter, r,
                value.toBool() ? QStringLiteral(":/Image/primertestgeneral/ti_ic_playnor.png")
                               : QStringLiteral(":/Image/primertestgeneral/ti_ic_playdis.png"),
                24);
        rightBorder(painter, r);
        return;
    default:
        QStyledItemDelegate::paint(painter, option, index);
    }
}
