#pragma once

#include "activities/RankingRow.h"

#include <QAbstractTableModel>
#include <QList>

// The ranking list's table: column 0 marks the own line (a bool), column 1 the avatar, column 2
// the name; every text white. Read-only.
class TableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TableModel(QObject *parent = nullptr);

    void setRows(const QList<RankingRow> &rows);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

private:
    QList<RankingRow> m_listRows;
};
