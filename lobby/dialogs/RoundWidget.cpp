/*
 * Paints two stretched pictures as a backdrop and keeps a title label and a bordered panel over
 * them as child widgets, which Qt draws after their parent.
 */
#include "lobby/dialogs/RoundWidget.h"

#include "lobby/dialogs/ImageResources.h"
#include "lobby/dialogs/PlainText.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>

RoundWidget::RoundWidget(QWidget *parent) : QWidget(parent)
{
    ImageResources::init();
    setAttribute(Qt::WA_TranslucentBackground);

    m_pTitleLabel = PlainText::label(this);
    m_pTitleLabel->setObjectName(QStringLiteral("RoundWidget_Title"));
    QFont font(QStringLiteral("微软雅黑"));
    font.setPixelSize(18);
    m_pTitleLabel->setFont(font);
    // The label never grows with its text: a title wider than 70 pixels is cut off.
    m_pTitleLabel->setGeometry(79, 5, 70, 25);
    m_pTitleLabel->setStyleSheet(QStringLiteral("QLabel{color:#FBDFFF;}"));

    m_pPanel = new QWidget(this);
    m_pPanel->setObjectName(QStringLiteral("RoundWidget_Panel"));
    m_pPanel->setGeometry(20, 45, 745, 430);
    // The QWidget selector also matches widgets placed inside the panel, so they take the border
    // too.
    m_pPanel->setStyleSheet(
        QStringLiteral("QWidget{border: 5px solid #fe681c;border-radius:15px;background-color: #ffffff;}"));
}

void RoundWidget::setTitle(const QString &title)
{
    m_pTitleLabel->setText(title);
}

QString RoundWidget::title() const
{
    return m_pTitleLabel->text();
}

void RoundWidget::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.drawPixmap(QRect(0, 0, 220, 20),
                       QPixmap(QStringLiteral(":/Image/player/img_background_title.png")));
    // Starts below the 20-pixel tab and follows the widget's size: at 800 by 500 it covers 785 by
    // 480.
    painter.drawPixmap(QRect(0, 20, width() - 15, height() - 20),
                       QPixmap(QStringLiteral(":/Image/player/bkg.png")));
}
