#pragma once

#include "activities/PrimerTableRow.h"

#include <QList>
#include <QPixmap>
#include <QStringList>
#include <QWidget>

class PrimerTableDelegate;
class PrimerTableModel;
class QLabel;
class QPushButton;
class QTableView;
class QTableWidget;

// The in-class test statistic: per student the mark, the name, one icon per question, and
// whether the homework was done and the preparation looked at. The per-question accuracy table
// is built but stays hidden. Complete after the constructor; the owner closes it on sigCloseBtn.
class PrimerTestWidget : public QWidget
{
    Q_OBJECT
public:
    PrimerTestWidget(QList<PrimerTableRow> rows, QStringList accuracies, QWidget *parent = nullptr);
    ~PrimerTestWidget() override;

signals:
    void sigCloseBtn();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void buildTable();
    void buildSummary();

    QList<PrimerTableRow> m_listRows;
    QStringList m_listAccuracies;
    QTableView *m_pTableView = nullptr;
    PrimerTableModel *m_pModel = nullptr;
    PrimerTableDelegate *m_pDelegate = nullptr;
    QLabel *m_pAccuracyLab = nullptr;
    QTableWidget *m_pSummaryTable = nullptr;
    QPushButton *m_pCloseBtn = nullptr;
    QPixmap m_pixBackground;
};
