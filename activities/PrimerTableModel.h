/*
 * Declares a read-only model that keeps its own row list and its headings, and answers a view's
 * questions from these two.
 */
#pragma once

#include "activities/PrimerTableRow.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

// The test statistic's table: mark, name, answers (a list), homework and preview flags in
// columns 0 to 4. Read-only.
class PrimerTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit PrimerTableModel(QObject *parent = nullptr);

    // May be called before or after a view is attached; an empty list leaves the headings with no
    // rows.
    void setRows(const QList<PrimerTableRow> &rows);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

private:
    // Changed only within a model reset, in setRows().
    QList<PrimerTableRow> m_listRows;
    // Filled once in the constructor with the texts of the language set at that time.
    QStringList m_listHeaders;
};
