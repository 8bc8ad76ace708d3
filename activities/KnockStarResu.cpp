/*
 * Shows five hit counts on a centred card and hides it after a fixed time. The constructor builds
 * the boxes and keeps their labels in arrays that share one index, and setCounts later fills the
 * numbers through that index. Until then the number labels are empty.
 */
#include "activities/KnockStarResu.h"

#include "activities/PopupBackdrop.h"
#include "lobby/dialogs/ImageResources.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

KnockStarResu::KnockStarResu(int width, int height, QWidget *parent)
    : QWidget(parent), m_pCard(new QWidget(this)), m_iWidth(width), m_iHeight(height),
      m_pTitleLab(new QLabel), m_pTipLab(new QLabel)
{
    ImageResources::init();
    resize(width, height);
    setWindowFlags(Qt::FramelessWindowHint);
    setStyleSheet(QStringLiteral("QWidget{border:none}"));
    m_pCard->setGeometry((width - 618) / 2, (height - 363) / 2, 618, 363);
    // This rule also reaches the widgets inside the card, so the labels below set border:none to
    // drop the 10px frame.
    m_pCard->setStyleSheet(QStringLiteral("QWidget{background:rgba(251,243,235,1);border:10px solid "
                                          "rgba(255,255,255,1);border-radius:20px;}"));

    m_pTitleLab->setFixedSize(314, 68);
    m_pTitleLab->setStyleSheet(
        QStringLiteral("QLabel{border-image:url(:/Image/BigClass/qxx_img_title.png);border:none;}"));
    m_pTipLab->setFixedSize(420, 20);
    m_pTipLab->setStyleSheet(
        QStringLiteral("font-size:19px;font-family:Source Han Sans CN;font-weight:400;color:rgba("
                       "102,102,102,1);line-height:34px;border:none;"));
    m_pTipLab->setText(tr("Tip"));
    m_pTipLab->setAlignment(Qt::AlignCenter);

    auto *row = new QHBoxLayout;
    for (int i = 0; i < 5; ++i) {
        auto *box = new QLabel;
        box->setFixedSize(94, 154);
        // The QLabel selector also matches the two labels laid into the box, so they get
        // border:none from here.
        box->setStyleSheet(
            QStringLiteral("QLabel{background:rgba(247,232,211,1);border-radius:20px;border:none;}"));
        auto *column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(5);
        auto *picture = new QLabel;
        picture->setFixedSize(62, 62);
        // The loop index picks the picture, star_0 to star_4, so the box order must match the
        // order of the counts in setCounts.
        picture->setStyleSheet(
            QStringLiteral("QLabel{border-image:url(:/Image/BigClass/star_%1.png);}").arg(i));
        auto *count = new QLabel;
        count->setFixedSize(74, 50);
        count->setAlignment(Qt::AlignCenter);
        count->setStyleSheet(QStringLiteral(
            "QLabel{background:rgba(255,255,255,1);border-radius:25px;font-size:25px;font-family:Source "
            "Han Sans CN;font-weight:bold;color:rgba(235,101,43,1);line-height:34px;}"));
        column->addWidget(picture, 0, Qt::AlignCenter);
        column->addWidget(count, 0, Qt::AlignCenter);
        row->addWidget(box);
        m_pItemLab[i] = box;
        m_pItemPicLab[i] = picture;
        m_pItemCountLab[i] = count;
    }

    auto *layout = new QVBoxLayout(m_pCard);
    layout->addWidget(m_pTitleLab, 0, Qt::AlignCenter);
    layout->addWidget(m_pTipLab, 0, Qt::AlignCenter);
    layout->addLayout(row);

    // The time runs from construction, not from show(). With this as the context object, a widget
    // destroyed earlier gets no call.
    QTimer::singleShot(ShowMs, this, &QWidget::hide);
}

// The argument order is the box order: stars go to box 0, bombs to box 1, the other three kinds to
// boxes 2 to 4.
void KnockStarResu::setCounts(int stars, int bombs, int other1, int other2, int other3)
{
    const int counts[5] = {stars, bombs, other1, other2, other3};
    for (int i = 0; i < 5; ++i)
        m_pItemCountLab[i]->setText(QString::number(counts[i]));
}

void KnockStarResu::paintEvent(QPaintEvent *)
{
    PopupBackdrop::paint(this);
}
