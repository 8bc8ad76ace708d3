/*
 * Builds a title bar from a logo, a text and three buttons in one row, and passes button clicks on
 * as signals. It does not touch the window itself; whoever connects to the signals has to
 * minimise, maximise or close it. The background is painted by hand from a width that is updated
 * on each resize.
 */
#include "lobby/dialogs/CustomTitle.h"

#include "lobby/dialogs/ImageResources.h"
#include "lobby/dialogs/PlainText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QResizeEvent>

namespace {

QPushButton *makeTitleButton(const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(name);
    button->setFixedSize(20, 20);
    button->setFlat(true);
    // Clicking a title button therefore leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

CustomTitle::CustomTitle(QWidget *parent) : QWidget(parent)
{
    // Must come before the logo is loaded below, since its path points into the compiled-in
    // pictures.
    ImageResources::init();
    m_iWidth = width();

    m_pLogoLabel = new QLabel(this);
    m_pLogoLabel->setObjectName(QStringLiteral("CustomTitle_Logo"));
    m_pLogoLabel->setFixedSize(24, 24);
    m_pLogoLabel->setPixmap(QPixmap(QStringLiteral(":/Image/chatroom/tavrinlogo.png")));

    m_pTitleLabel = PlainText::label(this, tr("dizirediz"));
    m_pTitleLabel->setObjectName(QStringLiteral("CustomTitle_Title"));
    QFont font(QStringLiteral("微软雅黑"));
    font.setPixelSize(14);
    m_pTitleLabel->setFont(font);
    m_pTitleLabel->setStyleSheet(QStringLiteral("QLabel{color: #000000;}"));

    m_pMinBtn = makeTitleButton(QStringLiteral("MinBtn"), this);
    m_pMaxBtn = makeTitleButton(QStringLiteral("MaxBtn"), this);
    // Being checkable, the button toggles on each click, and sigMaxBtn carries the new state.
    m_pMaxBtn->setCheckable(true);
    m_pMaxBtn->hide();
    m_pCloseBtn = makeTitleButton(QStringLiteral("CloseBtn"), this);

    m_pLayout = new QHBoxLayout(this);
    m_pLayout->setSpacing(0);
    m_pLayout->setContentsMargins(5, 0, 5, 0);
    m_pLayout->addWidget(m_pLogoLabel);
    m_pLayout->addSpacing(8);
    m_pLayout->addWidget(m_pTitleLabel);
    // The stretch takes all spare width, which pushes the buttons to the right edge.
    m_pLayout->addStretch();
    m_pLayout->addWidget(m_pMinBtn);
    m_pLayout->addSpacing(2);
    m_pLayout->addWidget(m_pMaxBtn);
    // A hidden button takes no room but both spacers stay, so minimise and close are 2 + 2 = 4
    // pixels apart.
    m_pLayout->addSpacing(2);
    m_pLayout->addWidget(m_pCloseBtn);

    connect(m_pMinBtn, &QPushButton::clicked, this, &CustomTitle::sigMinBtn);
    connect(m_pMaxBtn, &QPushButton::clicked, this, &CustomTitle::sigMaxBtn);
    connect(m_pCloseBtn, &QPushButton::clicked, this, &CustomTitle::sigCloseBtn);
}

void CustomTitle::setTitle(const QString &title)
{
    if (m_pTitleLabel)
        m_pTitleLabel->setText(title);
}

QString CustomTitle::title() const
{
    return m_pTitleLabel ? m_pTitleLabel->text() : QString();
}

void CustomTitle::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    // Only the top 30 pixels are painted white, whatever the height of the widget.
    painter.drawRect(0, 0, m_iWidth, 30);
}

void CustomTitle::resizeEvent(QResizeEvent *event)
{
    // Stored for paintEvent, which would otherwise go on filling the old width.
    m_iWidth = event->size().width();
    QWidget::resizeEvent(event);
}
