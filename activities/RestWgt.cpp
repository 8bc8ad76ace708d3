/*
 * Builds the break card once, in the constructor, and paints the backdrop behind it on each paint
 * event. The card is centred from the size passed in and is not moved by a later resize.
 */
#include "activities/RestWgt.h"

#include "activities/PopupBackdrop.h"
#include "lobby/dialogs/ImageResources.h"

#include <QLabel>
#include <QVBoxLayout>

RestWgt::RestWgt(int width, int height, QWidget *parent) : QWidget(parent), m_iWidth(width), m_iHeight(height)
{
    ImageResources::init();
    resize(width, height);

    m_pPanel = new QLabel(this);
    // For an area of 1000 x 600 the card's corner is at (290, 160).
    m_pPanel->setGeometry((width - CardWidth) / 2, (height - CardHeight) / 2, CardWidth, CardHeight);
    m_pPanel->setStyleSheet(QStringLiteral(
        "QLabel{background:rgba(253,243,234,1);border:10px solid rgba(255,255,255,1);border-radius:20px;}"));

    m_pPicture = new QLabel(m_pPanel);
    m_pPicture->setStyleSheet(QStringLiteral("QLabel{border-image: url(:/Image/BigClass/tc_img_rest.png);}"));
    m_pPicture->setFixedSize(145, 145);

    m_pText = new QLabel(m_pPanel);
    // The card's QLabel rule also reaches the labels inside it; border:none keeps its white frame
    // off the text.
    m_pText->setStyleSheet(
        QStringLiteral("QLabel{width:119px;height:18px;font-size:20px;font-family:Microsoft "
                       "YaHei;font-weight:400;color:rgba(51,51,51,1);line-height:52px;border:none;}"));
    m_pText->setFixedSize(119, 20);
    m_pText->setText(tr("rest..."));
    m_pText->setAlignment(Qt::AlignCenter);

    m_pLayout = new QVBoxLayout;
    m_pLayout->addWidget(m_pPicture, 0, Qt::AlignCenter);
    m_pLayout->addWidget(m_pText, 0, Qt::AlignCenter);
    // The layout is made without a parent; this call hands it to the card, which then owns it.
    m_pPanel->setLayout(m_pLayout);
}

void RestWgt::paintEvent(QPaintEvent *)
{
    PopupBackdrop::paint(this);
}
