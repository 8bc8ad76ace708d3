/*
 * Shows a themed answer result over an area whose size the caller gives. The answer mode picks
 * both the frame and the picture inside it, and showResult reads it, so setAnswerMode has to come
 * first; without it mode 0 applies. showResult fills the widgets built by the constructor and
 * starts the timer. Timeout and close button then both emit sigClose with the stored string,
 * leaving it to the receiver to close the page.
 */
#include "activities/AnswerHintPageBigClass.h"

#include "activities/PopupBackdrop.h"
#include "lobby/dialogs/ImageResources.h"

#include <QDebug>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

AnswerHintPageBigClass::AnswerHintPageBigClass(int width, int height, QWidget *parent)
    : QWidget(parent), m_iWidth(width), m_iHeight(height)
{
    ImageResources::init();
    resize(width, height);
    // A style sheet set here also reaches the child widgets, so the labels and the button below
    // carry their own sheets to override it where they differ.
    setStyleSheet(QStringLiteral("QWidget{background: #00000000;border:none;}"));

    m_pPictureLabel = new QLabel;
    m_pPictureLabel->setAlignment(Qt::AlignHCenter);
    m_pPictureLabel->setStyleSheet(QStringLiteral("QLabel{border:none}"));

    // A child of the frame label, so its position is relative to the frame and it moves along when
    // the layout centres it. Being created before the text labels and the button, it lies beneath
    // them.
    m_pModePicture = new QLabel(m_pPictureLabel);
    m_pModePicture->setGeometry(90, 50, 133, 133);

    m_text.right = AnswerResultText::makeLabel(
        tr("da dui la!"), QStringLiteral("QLabel{background: #00000000;}"), m_pPictureLabel);

    m_pCloseBtn = new QPushButton(m_pPictureLabel);
    m_pCloseBtn->setFlat(true);
    m_pCloseBtn->setFocusPolicy(Qt::NoFocus);
    m_pCloseBtn->setStyleSheet(
        QStringLiteral("QPushButton{border:none;border-image:url(:/Image/BigClass/btn_dtq_close.png);}"));

    const QString grey = QStringLiteral("QLabel{background: #00000000;color:#666666;}");
    m_text.hint1 = AnswerResultText::makeLabel(tr("HintLabel1"), grey, m_pPictureLabel);
    m_text.answer = AnswerResultText::makeLabel(
        QString(), QStringLiteral("QLabel{background: #00000000;color:#F76023;}"), m_pPictureLabel);
    m_text.hint2 = AnswerResultText::makeLabel(tr("HintLabel2"), grey, m_pPictureLabel);

    m_pLayout = new QVBoxLayout;
    m_pLayout->addStretch();
    m_pLayout->addWidget(m_pPictureLabel, 0, Qt::AlignHCenter);
    m_pLayout->addStretch();
    setLayout(m_pLayout);

    m_pCloseTimer = new QTimer(this);
    // The timer repeats until stopped; both closing slots stop it before they emit.
    m_pCloseTimer->setInterval(CloseAfterMs);

    connect(m_pCloseBtn, &QPushButton::clicked, this, &AnswerHintPageBigClass::close_widget);
    connect(m_pCloseTimer, &QTimer::timeout, this, &AnswerHintPageBigClass::close_time_out);
    setWindowFlag(Qt::FramelessWindowHint);
}

// Takes effect on the frame only at the next showResult; a result already on screen keeps its
// frame, and just the inner picture is shown or hidden at once.
void AnswerHintPageBigClass::setAnswerMode(int mode)
{
    m_iMode = mode;
    m_pModePicture->setVisible(mode != 2);
}

void AnswerHintPageBigClass::showResult(bool bRight, QString strRightAnswer, QString strData)
{
    m_pCloseTimer->start();
    m_strData = strData;
    m_pCloseBtn->show();

    QString picture;
    // Mode 2 borrows the large pictures of the plain page; any other value gets the themed frame.
    if (m_iMode == 2)
        picture = bRight ? QStringLiteral(":/Image/answer/dt_img_yes2.png")
                         : QStringLiteral(":/Image/answer/dt_img_wrong2.png");
    else
        picture = bRight ? QStringLiteral(":/Image/BigClass/dt_tc_yes.png")
                         : QStringLiteral(":/Image/BigClass/dt_tc_wrong.png");
    const QPixmap pixmap(picture);
    m_pPictureLabel->setPixmap(pixmap);
    // Ties the label to the picture's pixels, in which the button and text positions below are
    // calculated.
    m_pPictureLabel->setFixedSize(pixmap.size());
    const int w = pixmap.width();
    const int h = pixmap.height();

    // Mode 2 needs no branch, since setAnswerMode has hidden this label.
    if (m_iMode == 0)
        m_pModePicture->setPixmap(QPixmap(bRight ? QStringLiteral(":/Image/BigClass/zd_right_end.png")
                                                 : QStringLiteral(":/Image/BigClass/zd_wrong_end.png")));
    else if (m_iMode == 1)
        m_pModePicture->setPixmap(QPixmap(bRight
                                              ? QStringLiteral(":/Image/BigClass/img_wabao_right_end.png")
                                              : QStringLiteral(":/Image/BigClass/img_wabao_wrong_end.png")));

    m_pCloseBtn->setGeometry(w - 40, 0, 40, 40);
    // The band starts 70 above the lower edge and is 40 high, leaving 30 pixels free. With w = 400
    // the answer starts at x = 185, as in the large layout of the plain page.
    m_text.place(bRight, strRightAnswer, w, h - 70, (w - 30) / 2, Qt::AlignCenter);
}

bool AnswerHintPageBigClass::isCloseTimerActive() const
{
    return m_pCloseTimer->isActive();
}

void AnswerHintPageBigClass::close_time_out()
{
    qDebug() << "AnswerHintPageBigClass::close_time_out()";
    // Stopped before the signal, or the repeating timer would report the same answer again 2
    // seconds later.
    m_pCloseTimer->stop();
    emit sigClose(m_strData);
}

void AnswerHintPageBigClass::close_widget()
{
    // Cancels the pending timeout, so that one result is reported once.
    m_pCloseTimer->stop();
    emit sigClose(m_strData);
}

void AnswerHintPageBigClass::paintEvent(QPaintEvent *)
{
    // A widget paints before its children, so the backdrop ends up beneath the frame and its text.
    PopupBackdrop::paint(this);
}
