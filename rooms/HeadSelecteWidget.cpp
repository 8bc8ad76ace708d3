/*
 * Builds the picture panel and keeps the choice. A click on a head button goes through
 * select_header, which brings the number, the checked button and the large preview into line; the
 * confirm button then emits the number held at that moment. Buttons count from 0 and pictures from
 * 1, so the step from one to the other adds 1. Confirming neither hides the panel nor resets the
 * choice.
 */
#include "rooms/HeadSelecteWidget.h"

#include "lobby/dialogs/ImageResources.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The preview label is 84 px wide with a 4 px border on each side, which leaves 84 - 2 * 4 = 76 px
// for the picture.
constexpr int PreviewSide = 76;
constexpr int IconSide = 66;

QPixmap preview(int number)
{
    return QPixmap(HeadSelecteWidget::picturePath(number))
        .scaled(PreviewSide, PreviewSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Sized in pixels, not points, so the text keeps to the labels' fixed pixel heights whatever the
// screen's resolution.
QFont panelFont(int pixels)
{
    QFont font(QStringLiteral("微软雅黑"));
    font.setPixelSize(pixels);
    return font;
}

} // namespace

HeadSelecteWidget::HeadSelecteWidget(QWidget *parent) : QWidget(parent)
{
    ImageResources::init();
    setFixedSize(PanelWidth, PanelHeight);
    // Scaled once; every paint draws it as it is.
    m_background = QPixmap(QStringLiteral(":/Image/sixteen/headselectedbkg.png"))
                       .scaled(PanelWidth, PanelHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

    m_pPreviewLabel = new QLabel(this);
    m_pPreviewLabel->setFixedSize(84, 84);
    m_pPreviewLabel->setAlignment(Qt::AlignCenter);
    m_pPreviewLabel->setPixmap(preview(1));
    m_pPreviewLabel->setStyleSheet(
        QStringLiteral("QLabel{border-radius:42px;border:4px solid rgba(251, 111, 54, 1);}"));

    m_pCaptionLabel = new QLabel(this);
    m_pCaptionLabel->setFont(panelFont(14));
    m_pCaptionLabel->setFixedSize(84, 14);
    m_pCaptionLabel->setAlignment(Qt::AlignCenter);
    m_pCaptionLabel->setText(tr("Default header icon"));
    m_pCaptionLabel->setStyleSheet(QStringLiteral("QLabel{color: #FB6F36;}"));

    auto *previewLayout = new QVBoxLayout;
    previewLayout->addWidget(m_pPreviewLabel, 0, Qt::AlignHCenter);
    previewLayout->addWidget(m_pCaptionLabel, 0, Qt::AlignHCenter);
    // 257 + 84 + 257 = 598, the panel's width.
    previewLayout->setContentsMargins(257, 0, 257, 0);

    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    m_pButtonGroup = new QButtonGroup(this);
    // Checking one button releases the one before, and a click on the checked button cannot
    // release it, so one picture stays chosen.
    m_pButtonGroup->setExclusive(true);
    for (int k = 0; k < Pictures; ++k) {
        auto *button = new QPushButton(this);
        button->setFixedSize(70, 70);
        button->setIconSize(QSize(IconSide, IconSide));
        button->setCheckable(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setObjectName(QStringLiteral("HeadSelecteWidget_HeadBtn"));
        button->setIcon(
            QPixmap(picturePath(k + 1))
                .scaled(IconSide, IconSide, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
        // Six to a row: k = 13 lands in row 2, column 1, and the 24 buttons fill four rows.
        grid->addWidget(button, k / 6, k % 6, Qt::AlignCenter);
        m_pButtonGroup->addButton(button);
        m_headButtons.append(button);
        // k is captured by value, so each button keeps its own index after the loop has moved on.
        connect(button, &QPushButton::clicked, this, [this, k] { select_header(k); });
    }
    // Matches the initial number 1 and the preview set above; setChecked emits no clicked, so
    // select_header does not run here.
    m_headButtons.first()->setChecked(true);

    m_pSureBtn = new QPushButton(this);
    m_pSureBtn->setFixedSize(150, 40);
    m_pSureBtn->setFlat(true);
    m_pSureBtn->setFocusPolicy(Qt::NoFocus);
    m_pSureBtn->setObjectName(QStringLiteral("HeadSelecteWidget_SureBtn"));
    connect(m_pSureBtn, &QPushButton::clicked, this, &HeadSelecteWidget::sure_selected);

    m_pHintLabel = new QLabel(this);
    m_pHintLabel->setFont(panelFont(12));
    m_pHintLabel->setFixedSize(195, 14);
    m_pHintLabel->setText(tr("only selected"));
    m_pHintLabel->setStyleSheet(QStringLiteral("QLabel{color:rgba(51,51,51,1);}"));

    auto *buttonLayout = new QVBoxLayout;
    buttonLayout->addWidget(m_pSureBtn);
    buttonLayout->addWidget(m_pHintLabel);
    buttonLayout->setContentsMargins(201, 0, 201, 0);

    auto *mainLayout = new QVBoxLayout(this);
    mainLayout->addLayout(previewLayout);
    mainLayout->addLayout(grid);
    mainLayout->addLayout(buttonLayout);
}

QPushButton *HeadSelecteWidget::headButton(int k) const
{
    return k >= 0 && k < m_headButtons.size() ? m_headButtons.at(k) : nullptr;
}

QString HeadSelecteWidget::picturePath(int number)
{
    return QStringLiteral(":/Image/sixteen/%1.png").arg(number);
}

void HeadSelecteWidget::select_header(int k)
{
    if (k < 0 || k >= Pictures)
        return;
    m_iSelected = k + 1;
    // A click has checked the button already; this keeps the grid in step when the slot is called
    // directly.
    m_headButtons.at(k)->setChecked(true);
    m_pPreviewLabel->setPixmap(preview(m_iSelected));
}

void HeadSelecteWidget::sure_selected()
{
    emit sigClosed(m_iSelected);
}

void HeadSelecteWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawPixmap(0, 0, m_background);
}
