/*
 * Shows the list of problem kinds with a switch button below it, and starts the report for the
 * kind that is clicked. The outside is told through sigReturn: 0 for a report, 1 or 2 for the
 * switch turned on or off, 3 for the help entry. A slot of that signal may delete the panel, so
 * item_clicked() works from local copies and checks a guarded pointer before touching members. The
 * report steps themselves are free functions in ProblemReport and do not need the panel.
 */
#include "activities/QuestionHelpWidget.h"

#include "activities/ProblemReport.h"
#include "app/HttpInterFace.h"

#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <QtDebug>

namespace {
// Record ids that get special treatment in item_clicked(); records with other ids are sent as a
// plain report.
const int ScreenshotRecord = 2;
const int HelpRecord = 3;
} // namespace

QuestionHelpWidget::QuestionHelpWidget(QWidget *parent)
    : QWidget(parent), m_listRecords(HttpInterFace::instance()->feedbackList)
{
    setFixedSize(155, 300);
    QFont font(QStringLiteral("微软雅黑"));
    font.setPixelSize(16);

    m_pModel = new QStandardItemModel(this);
    // Model rows are added in the order of the records, so a clicked row number is also the index
    // into m_listRecords.
    for (const FeedbackItem &record : qAsConst(m_listRecords)) {
        auto *item = new QStandardItem(record.content);
        item->setTextAlignment(Qt::AlignCenter);
        item->setSizeHint(QSize(120, 25));
        item->setFont(font);
        m_pModel->appendRow(item);
    }

    m_pListView = new QListView(this);
    // Each entry takes 29 pixels: 25 for the item and a spacing of 2 above and below. Five records
    // give a height of 145.
    m_pListView->setFixedSize(140, 29 * m_listRecords.size());
    m_pListView->setModel(m_pModel);
    m_pListView->setSpacing(2);
    m_pListView->setFocusPolicy(Qt::NoFocus);
    m_pListView->setObjectName(QStringLiteral("QuestionHelpWidget_QuestionView"));
    m_pListView->setEditTriggers(QAbstractItemView::NoEditTriggers);

    m_pSwitchBtn = new QPushButton(this);
    m_pSwitchBtn->setFont(font);
    m_pSwitchBtn->setText(tr("Audio"));
    m_pSwitchBtn->setFixedSize(140, 20);
    m_pSwitchBtn->setFlat(true);
    m_pSwitchBtn->setCheckable(true);
    m_pSwitchBtn->setFocusPolicy(Qt::NoFocus);
    m_pSwitchBtn->setStyleSheet(QStringLiteral(
        "QPushButton{color:#666666;border-bottom:1px solid rgba(229,229,229,1);}QPushButton:checked{"
        "background: #ffffff;}QPushButton:flat{border:none}"));

    m_pLayout = new QVBoxLayout(this);
    m_pLayout->addWidget(m_pListView);
    m_pLayout->addSpacing(2);
    m_pLayout->addWidget(m_pSwitchBtn);
    m_pLayout->setSpacing(0);
    m_pLayout->addStretch();

    connect(m_pListView, &QListView::clicked, this, &QuestionHelpWidget::item_clicked);
    connect(m_pSwitchBtn, &QPushButton::clicked, this, &QuestionHelpWidget::btn_clicked);
}

QuestionHelpWidget::~QuestionHelpWidget() = default;

void QuestionHelpWidget::setSwitchButton(const QString &text, bool checked)
{
    if (!m_pSwitchBtn)
        return;
    // setChecked() does not emit clicked, so setting the state from outside does not send
    // sigReturn.
    m_pSwitchBtn->setChecked(checked);
    m_pSwitchBtn->setText(text);
}

void QuestionHelpWidget::btn_clicked(bool bChecked)
{
    // The button is checkable, so the argument is the state after the click.
    emit sigReturn(bChecked ? 1 : 2);
}

void QuestionHelpWidget::item_clicked(const QModelIndex &index)
{
    const int row = index.row();
    if (row < 0 || row >= m_listRecords.size()) {
        qWarning() << "QuestionHelpWidget: no report in row" << row << "of" << m_listRecords.size();
        return;
    }
    // Everything the report needs is read now: the window closes (and may delete) the panel
    // from its sigReturn slot, and the requests below wait in event loops.
    const FeedbackItem record = m_listRecords.at(row);
    const int classId = m_iClassId;
    // Becomes null when the panel is deleted, which makes the later member accesses conditional.
    QPointer<QuestionHelpWidget> self(this);

    if (record.id == HelpRecord) {
        // The help entry ends here: nothing is posted and the panel does not hide itself.
        emit sigReturn(3);
        return;
    }
    emit sigReturn(0);
    // Comes before the grab below, whose fallback paints only visible windows and so leaves the
    // panel out.
    if (self)
        hide();
    if (record.id != ScreenshotRecord) {
        ProblemReport::post(classId, record.id, QString());
        return;
    }
    const QString fileName = ProblemReport::newScreenshotName();
    const QPixmap screenshot = ProblemReport::grabDesktop();
    // Kept for uploadFeedbackImage(). The report itself uses the locals, because the panel may be
    // gone by now.
    if (self) {
        m_strFileName = fileName;
        m_pixScreenshot = screenshot;
    }
    ProblemReport::postWithScreenshot(classId, record.id, screenshot, fileName);
}

int QuestionHelpWidget::uploadFeedbackImage()
{
    // Uploads the last kept screenshot under its kept name, without posting a report. The result
    // is 0 on success and -1 on failure, as when the picture is null.
    return ProblemReport::uploadScreenshot(m_pixScreenshot, m_strFileName);
}

void QuestionHelpWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    // The rectangle repeats the fixed size set in the constructor, so the two must change
    // together.
    painter.drawRoundedRect(QRect(0, 0, 155, 300), 10, 10);
}
