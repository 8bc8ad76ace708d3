/*
 * Builds the result page with four empty, hidden rows and fills one of them for each check whose
 * flag in GlobalValue is false. Failed checks are packed from the first row on, so a row belongs
 * to no particular check. The two buttons only report: "check again" is passed on as a signal, and
 * so is the first request for support. Later support requests are answered on the page itself with
 * a note that a timer hides again.
 */
#include "media/ProblemCheckWidget.h"

#include "media/DeviceCheckParts.h"
#include "media/GlobalValue.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

ProblemCheckWidget::ProblemCheckWidget(QWidget *parent) : QWidget(parent)
{
    GlobalValue *global = GlobalValue::instance();
    DeviceCheckParts::pictureLabel(this, QStringLiteral("test_img_result.png"), 217, 26, 932, 441);
    QLabel *title = DeviceCheckParts::textLabel(
        this, tr("problem tip"),
        QStringLiteral(
            "QLabel{border-image: url(:/Image/DeviceDetection/test_result_title.png);font-size:%1px;"
            "font-family:微软雅黑;font-weight:400;color:rgba(255,255,255,1);line-height:49px;}"),
        17, 583, 63, 200, 48);
    title->setAlignment(Qt::AlignCenter);

    // The row labels are plain QLabels built here, so the font size from GlobalValue has to be put
    // into their style sheets by hand.
    const QString nameStyle =
        QStringLiteral("QLabel{font-size:%1px;font-family:MicrosoftYaHei-Bold;font-weight:bold;"
                       "color:rgba(51,51,51,1);line-height:10px;}")
            .arg(global->fontSize(12));
    const QString tipStyle =
        QStringLiteral("QLabel{font-size:%1px;font-family:MicrosoftYaHei;font-weight:400;"
                       "color:rgba(51,51,51,1);line-height:20px;}")
            .arg(global->fontSize(12));
    for (int r = 0; r < 4; ++r) {
        Row &row = m_rows[r];
        row.container = new QLabel(this);
        // Even rows go left and odd rows right, and r / 2 picks the line: row 0 is at (283, 156),
        // row 1 at (707, 156), row 2 at (283, 301) and row 3 at (707, 301).
        global->place(row.container, r % 2 == 0 ? 283 : 707, 156 + 145 * (r / 2), 390, 100);
        row.icon = new QLabel(row.container);
        row.icon->setFixedSize(39, 39);
        row.name = new QLabel(row.container);
        // As wide as the icon, so the centred name sits right under it.
        row.name->setFixedWidth(39);
        row.name->setAlignment(Qt::AlignHCenter);
        row.name->setStyleSheet(nameStyle);
        row.tip = new QLabel(row.container);
        row.tip->setWordWrap(true);
        row.tip->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        row.tip->setStyleSheet(tipStyle);
        // Created without a parent; addLayout below hands it to the row's layout, which then owns
        // it.
        auto *iconColumn = new QVBoxLayout;
        iconColumn->addWidget(row.icon);
        iconColumn->addSpacing(2);
        iconColumn->addWidget(row.name);
        auto *line = new QHBoxLayout(row.container);
        line->addLayout(iconColumn);
        line->addSpacing(3);
        line->addWidget(row.tip);
        // An explicit hide keeps the row hidden when the page is shown, until showProblems fills
        // it.
        row.container->hide();
    }

    m_againBtn = DeviceCheckParts::pictureButton(this, QStringLiteral("btn_cxjc.png"), 470, 496, 182, 48);
    m_supportBtn = DeviceCheckParts::pictureButton(this, QStringLiteral("btn_qzjszc.png"), 714, 496, 182, 48);
    m_arrangedNote = DeviceCheckParts::textLabel(
        this, tr("already arrange technology, please wait..."),
        QStringLiteral("QLabel{border-image: url(:/Image/DeviceDetection/manyTimes.png);font-size:%1px;"
                       "font-family:微软雅黑;font-weight:400;color:rgba(255,255,255,1);line-height:24px;}"),
        17, 717, 369, 268, 114);
    m_arrangedNote->setWordWrap(true);
    m_arrangedNote->setAlignment(Qt::AlignCenter);
    m_arrangedNote->hide();

    connect(m_againBtn, &QPushButton::clicked, this, &ProblemCheckWidget::sigAgain);
    connect(m_supportBtn, &QPushButton::clicked, this, &ProblemCheckWidget::slotHelp);
}

// Works on the list alone and takes the lowest gap: {0, 1} gives 2, {0, 2} gives 1, and a list
// holding 0 to 3 gives -1.
int ProblemCheckWidget::firstFreeRow(const QList<int> &used)
{
    for (int r = 0; r < 4; ++r)
        if (!used.contains(r))
            return r;
    return -1;
}

void ProblemCheckWidget::showProblems()
{
    const GlobalValue *global = GlobalValue::instance();
    struct Check
    {
        bool passed;
        const char *icon;
        QString name;
        QString tip;
    };
    // The order here decides the placing. If only the camera and the microphone failed, the camera
    // takes row 0 and the microphone row 1. The flags are copied at the time of the call, so the
    // verdicts must be in GlobalValue before it.
    const Check checks[] = {
        {global->netPass, "test_resulticon_wifi.png", tr("net"), tr("1.net... 2.net... ")},
        {global->cameraPass, "test_resulticon_camera.png", tr("Camera"), tr("1.Camera... 2.Camera... ")},
        {global->speakerPass, "test_resulticon_volume.png", tr("Speaker"), tr("1.Speaker... 2.Speaker... ")},
        {global->micPass, "test_resulticon_microphone.png", tr("Micro"), tr("1.Micro... 2.Micro... ")},
    };
    QList<int> used;
    for (const Check &check : checks) {
        if (check.passed)
            continue;
        const int r = firstFreeRow(used);
        // Four checks fit four rows, so -1 cannot come up now; with a fifth entry in the table, a
        // fifth failure would be left out instead of indexing past m_rows.
        if (r != -1) {
            Row &row = m_rows[r];
            // A border image is stretched to the label, so the icon fills the 39 by 39 square
            // whatever its own size.
            row.icon->setStyleSheet(QStringLiteral("QLabel{border-image:url(%1);}")
                                        .arg(DeviceCheckParts::picture(QLatin1String(check.icon))));
            row.name->setText(check.name);
            row.tip->setText(check.tip);
            row.container->show();
        }
        used.append(r);
    }
}

void ProblemCheckWidget::slotHelp()
{
    // Only the first press in the life of this page reaches the receiver of sigHelp; nothing here
    // sets the flag back.
    if (m_firstHelp) {
        m_firstHelp = false;
        emit sigHelp();
        return;
    }
    m_arrangedNote->show();
    // The note starts at y 369, while the lower right row reaches down to 401, so it has to lie on
    // top of that row.
    m_arrangedNote->raise();
    // With this page as context object, the call is dropped if the page is destroyed before the
    // time is up.
    QTimer::singleShot(GlobalValue::instance()->noteInterval, this, &ProblemCheckWidget::slotDisappear);
}

void ProblemCheckWidget::slotDisappear()
{
    m_arrangedNote->hide();
}
