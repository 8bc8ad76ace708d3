/*
 * Shows whether an answer was right, then asks to be closed. The constructor builds the labels,
 * close button and timer once and fixes the layout size; showResult can then be called repeatedly
 * to swap the picture, place the text and restart the timer. Timeout and button both end in
 * sigClose with the string kept by the latest showResult. The page does not hide itself there, so
 * the receiver of sigClose has to do it.
 */
#include "activities/AnswerHintPage.h"

#include "lobby/dialogs/ImageResources.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Without a primary screen the width is 0, which selects the small layout.
int availableDesktopWidth()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().width() : 0;
}

} // namespace

AnswerHintPage::AnswerHintPage(QWidget *parent) : AnswerHintPage(parent, availableDesktopWidth()) {}

AnswerHintPage::AnswerHintPage(QWidget *parent, int desktopWidth) : QWidget(parent)
{
    ImageResources::init();
    // The limit itself counts as large: 1920 gives the large layout, 1919 the small one. The
    // choice is made once, so a later change of screen has no effect on this page.
    m_bLargeDesktop = desktopWidth >= LargeDesktopWidth;

    // Created without a parent; setLayout below makes it a child of this page, which then owns it
    // and the labels and button inside it.
    m_pPictureLabel = new QLabel;
    m_pPictureLabel->setAlignment(Qt::AlignHCenter);
    m_pPictureLabel->setStyleSheet(QStringLiteral("QLabel{border:none;background: #00000000;}"));

    m_text.right = AnswerResultText::makeLabel(
        tr("da dui la!"), QStringLiteral("QLabel{border:none;background: #00000000;}"), m_pPictureLabel);

    m_pCloseBtn = new QPushButton(m_pPictureLabel);
    m_pCloseBtn->setFlat(true);
    m_pCloseBtn->setFocusPolicy(Qt::NoFocus);
    m_pCloseBtn->setStyleSheet(QStringLiteral("QPushButton{background:#00000000;border-image: "
                                              "url(:/Image/answersheet/btn_dtq_close.png);}QPushButton:flat "
                                              "{border: none;}"));
    m_pCloseBtn->hide();

    const QString grey = QStringLiteral("QLabel{border:none;background: #00000000;color:#666666;}");
    m_text.hint1 = AnswerResultText::makeLabel(tr("HintLabel1"), grey, m_pPictureLabel);
    m_text.answer = AnswerResultText::makeLabel(
        QString(), QStringLiteral("QLabel{border:none;background: #00000000;color:#F76023;}"),
        m_pPictureLabel);
    m_text.answer->setAlignment(Qt::AlignCenter);
    m_text.hint2 = AnswerResultText::makeLabel(tr("HintLabel2"), grey, m_pPictureLabel);

    m_pLayout = new QVBoxLayout;
    if (m_bLargeDesktop)
        m_pLayout->setContentsMargins(50, 0, 50, 50);
    else
        m_pLayout->setContentsMargins(30, 0, 30, 30);
    m_pLayout->addStretch();
    m_pLayout->addWidget(m_pPictureLabel, 0, Qt::AlignHCenter);
    m_pLayout->addStretch();
    setLayout(m_pLayout);

    m_pCloseTimer = new QTimer(this);
    // The timer is not single-shot. It would fire every 3 seconds until stopped, which is why both
    // closing slots stop it.
    m_pCloseTimer->setInterval(CloseAfterMs);

    connect(m_pCloseBtn, &QPushButton::clicked, this, &AnswerHintPage::close_widget);
    connect(m_pCloseTimer, &QTimer::timeout, this, &AnswerHintPage::close_time_out);
}

void AnswerHintPage::showResult(bool bRight, QString strRightAnswer, QString strData)
{
    // Starting a running timer begins its interval anew, so a second result gets its full 3
    // seconds.
    m_pCloseTimer->start();
    m_strData = strData;
    m_pCloseBtn->show();

    const QString picture = m_bLargeDesktop ? (bRight ? QStringLiteral(":/Image/answer/dt_img_yes2.png")
                                                      : QStringLiteral(":/Image/answer/dt_img_wrong2.png"))
                                            : (bRight ? QStringLiteral(":/Image/answer/dt_img_yes.png")
                                                      : QStringLiteral(":/Image/answer/dt_img_wrong.png"));
    const QPixmap pixmap(picture);
    m_pPictureLabel->setPixmap(pixmap);
    // The label takes exactly the picture's size because the button and text below are placed in
    // picture pixels.
    m_pPictureLabel->setFixedSize(pixmap.size());
    const int w = pixmap.width();
    const int h = pixmap.height();

    m_pCloseBtn->setGeometry(w - 40, 0, 40, 40);
    // The text band is 40 high, so 30 pixels stay free below it in the large picture and 10 in the
    // small one.
    const int y = m_bLargeDesktop ? h - 70 : h - 50;
    // The last number is the answer's x. With w = 400 the small layout gives 190, exactly the gap
    // between the hints; the large layout gives 185, five pixels further left.
    if (m_bLargeDesktop)
        m_text.place(bRight, strRightAnswer, w, y, (w - 30) / 2, Qt::AlignCenter);
    else
        m_text.place(bRight, strRightAnswer, w, y, (w - 20) / 2, Qt::AlignLeft | Qt::AlignVCenter);
}

// Cancels only the automatic closing; nothing is emitted and the close button still works.
void AnswerHintPage::stopCloseTimer()
{
    m_pCloseTimer->stop();
}

bool AnswerHintPage::isCloseTimerActive() const
{
    return m_pCloseTimer->isActive();
}

void AnswerHintPage::close_time_out()
{
    m_pCloseTimer->stop();
    emit sigClose(m_strData);
}

void AnswerHintPage::close_widget()
{
    // A timer left running after the click would report the same answer a second time.
    m_pCloseTimer->stop();
    emit sigClose(m_strData);
}
