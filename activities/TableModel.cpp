/*
 * Serves a list of ranking rows to a table view, replaced as a whole by setRows. Place and star
 * count are in the rows but are not offered as columns.
 */
#include "activities/TableModel.h"

#include "app/HttpInterFace.h"

#include <QColor>

TableModel::TableModel(QObject *parent) : QAbstractTableModel(parent) {}

void TableModel::setRows(const QList<RankingRow> &rows)
{
    // The reset pair makes attached views drop their old indexes and read the rows again.
    beginResetModel();
    m_listRows = rows;
    endResetModel();
}

int TableModel::rowCount(const QModelIndex &) const
{
    return m_listRows.size();
}

int TableModel::columnCount(const QModelIndex &) const
{
    return 3;
}

QVariant TableModel::data(const QModelIndex &index, int role) const
{
    // Rejects an index left over from a longer list before the row is accessed.
    if (!index.isValid() || index.row() >= m_listRows.size() || index.column() > 2)
        return QVariant();
    const RankingRow &row = m_listRows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        // The own id is compared at each request, not stored with the row.
        if (index.column() == 0)
            return row.uid == HttpInterFace::instance()->swid;
        // The pixmap goes out under the display role, which a standard delegate would not draw as
        // a picture.
        if (index.column() == 1)
            return row.avatar;
        return row.name;
    case Qt::TextAlignmentRole:
        return index.column() == 0 ? QVariant(int(Qt::AlignCenter)) : QVariant();
    case Qt::ForegroundRole:
        return QColor(Qt::white);
    default:
        return QVariant();
    }
}

bool TableModel::setData(const QModelIndex &, const QVariant &, int)
{
    return false;
}
