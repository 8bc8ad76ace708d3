/*
 * Draws a fixed-size prompt box with a title, a wrapped message and up to three buttons. All three
 * buttons are created hidden, then the type given to the constructor decides once which are shown
 * and where Sure stands. Clicks only leave as signals, so the box stays open until its user acts
 * on them.
 */
#include "lobby/dialogs/MessageWidget.h"

#include "lobby/dialogs/ImageResources.h"
#include "lobby/dialogs/PlainText.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

namespace {

// The positions follow from the box width and the 116 pixel buttons. Centred: (358 - 116) / 2 =
// 121. As a pair: 47 pixels remain on each side, since 195 + 116 = 311 and 358 - 311 = 47, with a
// gap of 32 between them. Changing one size means working out the others again.
const int kWidth = 358;
const int kHeight = 159;
const int kButtonY = 106;
const int kLeftButtonX = 47;
const int kCentreButtonX = 121;
const int kRightButtonX = 195;

QFont boxFont(int pixelSize, bool bold)
{
    QFont font(QStringLiteral("微软雅黑"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

QPushButton *makeButton(const QString &text, const QString &name, int x, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setFont(boxFont(16, false));
    button->setFixedSize(116, 39);
    button->move(x, kButtonY);
    button->setFlat(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(QStringLiteral("QPushButton {background-color: #fe681c;color: #ffffff;"
                                         "border-radius:19px;}QPushButton:flat{border: none;}"));
    // An explicit hide keeps the button hidden when the box itself is shown; without it every
    // button would appear, whatever the type.
    button->hide();
    return button;
}

} // namespace

MessageWidget::MessageWidget(int type, QWidget *parent) : QWidget(parent), m_iType(type)
{
    ImageResources::init();
    // Parts that the background picture leaves transparent are then not filled with the window
    // colour.
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(kWidth, kHeight);

    const QString labelStyle = QStringLiteral("QLabel {color:#333333;background: transparent;}");

    // The title is the system's own word; callers set a translated one where they need it.
    m_pTitleLabel = PlainText::label(this, QStringLiteral("Prompt"));
    m_pTitleLabel->setObjectName(QStringLiteral("MessageWidget_Title"));
    m_pTitleLabel->setGeometry(0, 24, 358, 25);
    m_pTitleLabel->setFont(boxFont(16, true));
    m_pTitleLabel->setAlignment(Qt::AlignHCenter);
    m_pTitleLabel->setStyleSheet(labelStyle);

    m_pContentLabel = PlainText::label(this);
    m_pContentLabel->setObjectName(QStringLiteral("MessageWidget_Content"));
    // Ends at y = 100, 6 pixels above the buttons. The height is fixed, so text that wraps beyond
    // 40 pixels is cut off.
    m_pContentLabel->setGeometry(5, 60, 348, 40);
    m_pContentLabel->setFont(boxFont(15, true));
    m_pContentLabel->setAlignment(Qt::AlignHCenter);
    m_pContentLabel->setWordWrap(true);
    m_pContentLabel->setStyleSheet(labelStyle);

    m_pSureBtn = makeButton(tr("Sure"), QStringLiteral("MessageWidget_SureBtn"), kCentreButtonX, this);
    m_pCancelBtn = makeButton(tr("Cancele"), QStringLiteral("MessageWidget_CancelBtn"), kLeftButtonX, this);
    m_pQuitBtn = makeButton(tr("Quit"), QStringLiteral("MessageWidget_QuitBtn"), kRightButtonX, this);

    // Needs all three buttons to exist, so it comes after they are made.
    applyButtonSet();

    connect(m_pSureBtn, &QPushButton::clicked, this, &MessageWidget::sigSureClicked);
    connect(m_pCancelBtn, &QPushButton::clicked, this, &MessageWidget::sigCancelClicked);
    connect(m_pQuitBtn, &QPushButton::clicked, this, &MessageWidget::sigQuitClicked);
}

void MessageWidget::applyButtonSet()
{
    switch (m_iType) {
    case Notice:
        m_pSureBtn->move(kCentreButtonX, kButtonY);
        m_pSureBtn->show();
        break;
    case CancelQuit:
        m_pCancelBtn->show();
        m_pQuitBtn->show();
        break;
    case CancelSure:
        m_pCancelBtn->show();
        // Sure was created in the centre and would overlap Cancel there: Cancel covers 47 to 163,
        // while the centre position starts at 121.
        m_pSureBtn->move(kRightButtonX, kButtonY);
        m_pSureBtn->show();
        break;
    // An unknown type leaves all the buttons hidden, so the box can only be dismissed from code.
    default:
        break;
    }
}

void MessageWidget::setTitle(const QString &title)
{
    m_pTitleLabel->setText(title);
}

void MessageWidget::setContent(const QString &content)
{
    m_pContentLabel->setText(content);
}

void MessageWidget::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QPixmap background(QStringLiteral(":/Image/classroom/loading_img_bj.png"));
    // Stretched to the exact box size without keeping proportions, so the picture covers the box
    // whatever its own size.
    painter.drawPixmap(0, 0,
                       background.scaled(kWidth, kHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}
