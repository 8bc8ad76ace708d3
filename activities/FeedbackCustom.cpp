/*
 * A card made of a large picture above a small round-the-clock mark, both drawn purely through
 * style sheets. The index picks the large picture and the hover mark, and it is the value sent out
 * on a press.
 */
#include "activities/FeedbackCustom.h"

#include "lobby/dialogs/ImageResources.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

QString pictureStyle(const char *picture)
{
    // The border-image stretches the picture over the whole label, so the fixed label sizes decide
    // how large it appears.
    return QStringLiteral(
               "QLabel{border-image:url(:/Image/BigClass/%1);border:none;background:rgba(0,0,0,0);}")
        .arg(QLatin1String(picture));
}

} // namespace

FeedbackCustom::FeedbackCustom(int width, int height, QWidget *parent)
    : QWidget(parent), m_iWidth(width), m_iHeight(height), m_pPictureLab(new QLabel(this)),
      m_pMarkLab(new QLabel(this)), m_pLayout(new QVBoxLayout(this))
{
    ImageResources::init();
    resize(width, height);
    setWindowFlags(Qt::FramelessWindowHint);
    setStyleSheet(QStringLiteral("QLabel{border:none;background:rgba(0,0,0,0);}"));
    m_pPictureLab->setStyleSheet(pictureStyle("fk_1_nor.png"));
    m_pPictureLab->setFixedSize(170, 170);
    m_pMarkLab->setFixedSize(73, 73);
    m_pMarkLab->setStyleSheet(pictureStyle("fk_ic_nor.png"));
    m_pLayout->addWidget(m_pPictureLab, 0, Qt::AlignCenter);
    m_pLayout->addWidget(m_pMarkLab, 0, Qt::AlignCenter);
}

void FeedbackCustom::setIndex(int index)
{
    m_iIndex = index;
    // Index 0 needs no branch, since the constructor has already set the first picture.
    if (index != 0)
        m_pPictureLab->setStyleSheet(pictureStyle("fk_2_nor.png"));
}

void FeedbackCustom::mousePressEvent(QMouseEvent *)
{
    // Nothing sets the flag back to true, so a card can report only once in its lifetime.
    if (m_bClickable)
        emit sigClicked(m_iIndex);
    m_bClickable = false;
}

void FeedbackCustom::enterEvent(QEvent *)
{
    m_pMarkLab->setStyleSheet(pictureStyle(m_iIndex == 0 ? "fk_ic1_per.png" : "fk_ic2_per.png"));
}

void FeedbackCustom::leaveEvent(QEvent *)
{
    m_pMarkLab->setStyleSheet(pictureStyle("fk_ic_nor.png"));
}
