/*
 * Shows a centred white card whose texts and picture arrive after it is built. The constructor
 * lays out empty labels sized from the primary screen; loadPicture then makes two requests in
 * turn, the second using the address that the first one brought, and fills the labels at the end.
 * The pop-up can be destroyed during either request, so members are touched only after checking
 * that it still exists.
 */
#include "activities/HelpWidget.h"

#include "activities/PictureFetch.h"
#include "app/HttpInterFace.h"
#include "lobby/dialogs/ImageResources.h"
#include "lobby/dialogs/PlainText.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

QRect availableGeometry()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    // Without a primary screen a fixed size stands in, so the geometry below always has usable
    // numbers.
    return screen ? screen->availableGeometry() : QRect(0, 0, 1366, 768);
}

QLabel *textLabel(QWidget *parent, int pixelSize, Qt::Alignment alignment)
{
    QLabel *label = PlainText::label(parent);
    QFont font(QStringLiteral("微软雅黑"));
    font.setPixelSize(pixelSize);
    label->setFont(font);
    label->setAlignment(alignment);
    label->setStyleSheet(QStringLiteral("QLabel{color:#333333;}"));
    return label;
}

} // namespace

HelpWidget::HelpWidget(QWidget *parent) : QWidget(parent)
{
    ImageResources::init();
    const QRect available = availableGeometry();
    const int aw = available.width();
    const int ah = available.height();
    setFixedSize(aw, ah - 40);

    m_pCardLab = new QLabel(this);
    // Screens with less than 480 px of available height get the small card. Both variants put the
    // card's centre at ah / 2 - 15.
    if (ah - 30 < 450)
        m_pCardLab->setGeometry((aw - 200) / 2, (ah - 330) / 2, 200, 300);
    else
        m_pCardLab->setGeometry((aw - 300) / 2, (ah - 480) / 2, 300, 450);
    m_pCardLab->setStyleSheet(QStringLiteral("QLabel{background:#ffffff;border-radius:10px;}"));

    m_pCloseBtn = new QPushButton(this);
    // Centres the button on the large card's top right corner. With 1366 by 768 available, the
    // card spans x 533 to 833 from y = 144, and the button covers x 813 to 853 and y 124 to 164.
    m_pCloseBtn->setGeometry((aw - 300) / 2 + 280, (ah - 480) / 2 - 20, 40, 40);
    m_pCloseBtn->setObjectName(QStringLiteral("ChangeNetlineWidget_CloseBtn"));
    connect(m_pCloseBtn, &QPushButton::clicked, this, &HelpWidget::sigClosed);

    m_pSloganLab = textLabel(m_pCardLab, 24, Qt::AlignCenter);
    m_pNumberTitleLab = textLabel(m_pCardLab, 16, Qt::AlignRight | Qt::AlignVCenter);
    m_pNumberTitleLab->setText(tr("qunhao"));
    m_pNumberLab = textLabel(m_pCardLab, 16, Qt::AlignLeft | Qt::AlignVCenter);
    // Lets the user select the number with the mouse to copy it.
    m_pNumberLab->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_pPictureLab = new QLabel(m_pCardLab);
    m_pPictureLab->setObjectName(QStringLiteral("HelpWidget_PictureLab"));
    m_pPictureLab->setAlignment(Qt::AlignCenter);
    m_pBottomLab = new QLabel(m_pCardLab);

    m_pNumberLayout = new QHBoxLayout;
    m_pNumberLayout->addWidget(m_pNumberTitleLab);
    m_pNumberLayout->addWidget(m_pNumberLab);
    m_pPictureLayout = new QHBoxLayout;
    m_pPictureLayout->addWidget(m_pPictureLab, 0, Qt::AlignCenter);
    m_pCardLayout = new QVBoxLayout(m_pCardLab);
    m_pCardLayout->addWidget(m_pSloganLab);
    m_pCardLayout->addLayout(m_pNumberLayout);
    m_pCardLayout->addLayout(m_pPictureLayout);
    m_pCardLayout->addWidget(m_pBottomLab);
}

void HelpWidget::loadPicture()
{
    // The window may close the pop-up while either request waits.
    QPointer<HelpWidget> self(this);
    HttpInterFace *http = HttpInterFace::instance();
    http->bGetQuestionContent();
    if (!self)
        return;
    // Copied out of the shared HTTP object before the next wait, so another request that changes
    // its fields meanwhile cannot alter what is shown here.
    const QString address = http->image;
    const QString number = http->qq;
    const QString slogan = http->slogan;
    const QImage picture =
        PictureFetch::fetch(address, PictureFetch::DefaultTimeoutMs, PictureFetch::DefaultMaxBytes, this);
    if (!self)
        return;
    // Stretches the picture to the label without keeping its proportions. The texts are also set
    // only now, so they wait for the picture request to end, even if it brings nothing; a null
    // image leaves the label empty.
    m_pPictureLab->setScaledContents(true);
    m_pPictureLab->setPixmap(QPixmap::fromImage(picture));
    m_pSloganLab->setText(slogan);
    m_pNumberLab->setText(number);
}

void HelpWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // An alpha of 50 out of 255 tints at about a fifth; the card is a child widget, so it is drawn
    // on top of the tint.
    painter.fillRect(rect(), QColor(30, 30, 46, 50));
}
