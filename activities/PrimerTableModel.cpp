/*
 * Serves a list of student rows to a view, one table column per heading. setRows() replaces the
 * whole list, and data() then picks the field by column number. Columns 2 to 4 hand out raw lists
 * and flags, which need a delegate that turns them into pictures.
 */
#include "activities/PrimerTableModel.h"

// The number of headings is also the column count, so a new column needs a heading here and a case
// in data().
PrimerTableModel::PrimerTableModel(QObject *parent)
    : QAbstractTableModel(parent), m_listHeaders{QString(), tr("name"), tr("primer test"), tr("has dowork"),
                                                 tr("has look prepare")}
{
}

void PrimerTableModel::setRows(const QList<PrimerTableRow> &rows)
{
    // The reset pair makes attached views drop their old indexes and read everything anew; the
    // list may change only between the two calls.
    beginResetModel();
    m_listRows = rows;
    endResetModel();
}

int PrimerTableModel::rowCount(const QModelIndex &) const
{
    return m_listRows.size();
}

int PrimerTableModel::columnCount(const QModelIndex &) const
{
    return m_listHeaders.size();
}

QVariant PrimerTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < m_listHeaders.size())
        return m_listHeaders.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

QVariant PrimerTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_listRows.size())
        return QVariant();
    const PrimerTableRow &row = m_listRows.at(index.row());
    // Only the mark and the name are shown as text; an invalid variant leaves the alignment to the
    // view.
    if (role == Qt::TextAlignmentRole)
        return index.column() <= 1 ? QVariant(int(Qt::AlignCenter)) : QVariant();
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (index.column()) {
    case 0:
        return row.testMark;
    case 1:
        return row.name;
    case 2:
        return row.answers;
    case 3:
        return row.homeworkDone;
    case 4:
        return row.previewFlag;
    default:
        return QVariant();
    }
}

bool PrimerTableModel::setData(const QModelIndex &, const QVariant &, int)
{
    return false;
}
