/*
 * Builds a fixed-size panel with a table of students, a hidden accuracy table and a close button
 * over a background picture. The constructor does all the work: it stores the data, then
 * buildTable() connects model, delegate and view, and buildSummary() fills the second table. Later
 * the widget only repaints its background and passes the close click on as a signal. The parts are
 * children of the widget and are deleted with it.
 */
#include "activities/PrimerTestWidget.h"

#include "activities/PrimerTableDelegate.h"
#include "activities/PrimerTableModel.h"
#include "activities/StatisticPanel.h"
#include "lobby/dialogs/ImageResources.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>

PrimerTestWidget::PrimerTestWidget(QList<PrimerTableRow> rows, QStringList accuracies, QWidget *parent)
    : QWidget(parent), m_listRows(std::move(rows)), m_listAccuracies(std::move(accuracies))
{
    ImageResources::init();
    resize(StatisticPanel::Width, StatisticPanel::Height);
    setWindowFlags(Qt::FramelessWindowHint);
    setObjectName(QStringLiteral("PrimerTestWidget"));
    m_pixBackground =
        StatisticPanel::background(QStringLiteral(":/Image/primertestgeneral/tj_background_rmc.png"));

    buildTable();

    m_pAccuracyLab = new QLabel(tr("accuracy total"), this);
    m_pAccuracyLab->setGeometry(617, 39, 140, 18);
    m_pAccuracyLab->setAlignment(Qt::AlignCenter);
    m_pAccuracyLab->setStyleSheet(QStringLiteral("QLabel{border:none;background:rgba(255,90,0,1);}"));
    // Hidden like the table of buildSummary(), which it heads: both start at x 617 and are 140
    // wide, and the label ends at y 57, just above the table's 58.
    m_pAccuracyLab->hide();

    buildSummary();

    m_pCloseBtn = StatisticPanel::closeButton(this);
    // The click is only passed on: the widget neither hides nor deletes itself.
    connect(m_pCloseBtn, &QPushButton::clicked, this, &PrimerTestWidget::sigCloseBtn);
}

PrimerTestWidget::~PrimerTestWidget() = default;

void PrimerTestWidget::buildTable()
{
    m_pTableView = new QTableView(this);
    m_pModel = new PrimerTableModel(this);
    m_pDelegate = new PrimerTableDelegate(this);
    m_pTableView->setModel(m_pModel);
    // A view does not take ownership of its delegate; the parent given above is what frees it.
    m_pTableView->setItemDelegate(m_pDelegate);
    // The view is already attached, so the model's reset makes it load the rows.
    m_pModel->setRows(m_listRows);
    m_pTableView->setGeometry(0, 39, 620, 530);
    // The narrow first column is narrower than a style's usual least section width.
    m_pTableView->horizontalHeader()->setMinimumSectionSize(0);
    // Together 618 pixels, which fits the view's width of 620 without horizontal scrolling.
    const int widths[] = {33, 135, 270, 90, 90};
    for (int column = 0; column < 5; ++column)
        m_pTableView->setColumnWidth(column, widths[column]);
    // With the 18 pixel heading, 512 of the 530 pixels remain for rows: exactly 16 rows of 32.
    m_pTableView->verticalHeader()->hide();
    m_pTableView->verticalHeader()->setDefaultSectionSize(32);
    QHeaderView *header = m_pTableView->horizontalHeader();
    header->setFixedHeight(18);
    // The item border serves the text columns; the delegate draws the same orange line itself in
    // the icon columns.
    m_pTableView->setStyleSheet(
        QStringLiteral("QTableView{border:none;background:rgba(0,0,0,0);}QTableView::item{"
                       "border-right:1px solid rgba(255,149,11,1);}"));
    m_pTableView->setShowGrid(false);
    // No frame of its own: a frame that the rooms' board styles pass down to every widget over the
    // board would fill the 18 pixels and hide the headings.
    header->setStyleSheet(QStringLiteral(
        "QHeaderView{background:rgba(255,255,255,1);font-size:11px;font-family:微软雅黑;color: #333333;"
        "border:none;border-radius:0px;}"
        "QHeaderView::section {border-right:1px solid rgba(255,149,11,1);border-bottom:none;border-top:none;"
        "border-left:none;}"));
    QFont font(QStringLiteral("微软雅黑"));
    font.setPixelSize(10);
    header->setFont(font);
    // Only the bars are removed. Rows beyond the visible ones can still be reached with the wheel.
    m_pTableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pTableView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pTableView->setFocusPolicy(Qt::NoFocus);
    header->setSectionsClickable(false);
}

void PrimerTestWidget::buildSummary()
{
    // One row per accuracy text, so an empty list gives a table with headings only.
    m_pSummaryTable = new QTableWidget(m_listAccuracies.size(), 2, this);
    m_pSummaryTable->horizontalHeader()->setDefaultSectionSize(70);
    m_pSummaryTable->horizontalHeader()->setFixedHeight(32);
    m_pSummaryTable->verticalHeader()->setDefaultSectionSize(32);
    // The height of 192 holds the 32 pixel heading and five rows of 32.
    m_pSummaryTable->setGeometry(617, 58, 140, 192);
    m_pSummaryTable->verticalHeader()->hide();
    m_pSummaryTable->hide();
    m_pSummaryTable->setHorizontalHeaderLabels({tr("number"), tr("accuracy")});
    m_pSummaryTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int i = 0; i < m_listAccuracies.size(); ++i) {
        // Questions are numbered from 1 while the list counts from 0. The table takes ownership of
        // the items set into it.
        auto *number = new QTableWidgetItem(tr("%1").arg(i + 1));
        number->setTextAlignment(Qt::AlignCenter);
        m_pSummaryTable->setItem(i, 0, number);
        auto *accuracy = new QTableWidgetItem(m_listAccuracies.at(i));
        accuracy->setTextAlignment(Qt::AlignCenter);
        accuracy->setForeground(QBrush(QColor(255, 0, 0, 255)));
        m_pSummaryTable->setItem(i, 1, accuracy);
    }
    m_pSummaryTable->setObjectName(QStringLiteral("PrimerTestGeneral_TableWidget"));
    m_pSummaryTable->setShowGrid(false);
    m_pSummaryTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pSummaryTable->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pSummaryTable->setFocusPolicy(Qt::NoFocus);
    // Keeps a click on a heading from selecting its column.
    m_pSummaryTable->horizontalHeader()->setSectionsClickable(false);
}

void PrimerTestWidget::paintEvent(QPaintEvent *)
{
    StatisticPanel::paintBackground(this, m_pixBackground);
}
