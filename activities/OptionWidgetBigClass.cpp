/*
 * Shows a lettered answer card in one of several looks, sends the student's choice to the room and
 * reports whether it was right. The constructor builds all the widgets and leaves the layouts
 * loose; setAnswerMode installs those its look needs, and setOptions then places the letters and
 * starts the answer clock. In the picture looks a click sends the answer and slotPicTimer reports
 * it after the animation. In the plain look a click only stores the choice, and sure_btn_clicked
 * sends and reports it. Both paths share m_bSubmitted, which lets one answer through.
 */
#include "activities/OptionWidgetBigClass.h"

#include "activities/AnswerOptions.h"
#include "activities/AnswerSubmit.h"
#include "activities/PopupBackdrop.h"
#include "app/SocketHandler.h"
#include "lobby/dialogs/ImageResources.h"
#include "platform/system/LogText.h"

#include <QButtonGroup>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Size of the centred panel in mode 2; the strip and the bar take their size from the area.
constexpr int PanelWidth = 250;
constexpr int PanelHeight = 260;

QCursor themeCursor(const QString &picture)
{
    const QPixmap pixmap = QPixmap(picture).scaled(50, 50, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The hot spot is the middle of the 50 x 50 picture, so the click lands at its centre.
    return QCursor(pixmap, 25, 25);
}

// Builds the style for one animation picture. A right answer in mode 1 at frame 3 gives
// wabao_right_03.png. The zero before the frame number is fixed text, so the two-digit names hold
// only for frames 1 to 9.
QString frameStyle(bool right, int mode, int frame)
{
    const QString name = mode == 1 ? (right ? QStringLiteral("wabao_right") : QStringLiteral("wabao_wrong"))
                                   : (right ? QStringLiteral("zadan_right") : QStringLiteral("zadan_wrong"));
    return QStringLiteral("QPushButton{background-color:rgba(0,0,0,0);border-image:url(:/Image/BigClass/"
                          "%1_0%2.png);}QPushButton:flat {border: none;}")
        .arg(name)
        .arg(frame);
}

} // namespace

OptionWidgetBigClass::OptionWidgetBigClass(int width, int height, QWidget *parent)
    : QWidget(parent), m_iWidth(width), m_iHeight(height), m_clocks(this)
{
    ImageResources::init();
    // Both sizes follow from the width and are cut to whole pixels: a width of 1000 gives a strip
    // of 145 and an option side of 120.
    m_iStripHeight = int(width * 0.14583333333333334);
    m_iOptionSide = int(m_iStripHeight * 0.8333333333333334);

    resize(width, height);
    setStyleSheet(QStringLiteral("QWidget{border:none;background:rgba(255,255,255,0);}"));

    m_pPromptLabel = new QLabel(this);
    m_pPromptLabel->setGeometry(0, height - m_iStripHeight, width, m_iStripHeight);
    m_pPromptLabel->setObjectName(QStringLiteral("OptionWidgetBigClass_PromptLabel"));
    m_pPromptLabel->setStyleSheet(
        QStringLiteral("QLabel#OptionWidgetBigClass_PromptLabel{border-image:url(:/Image/BigClass/"
                       "zd_small_bg.png);border:none;background:rgba(255,255,255,0);}"));

    m_pCountDownLabel = new QLabel(m_pPromptLabel);
    m_pCountDownLabel->setGeometry(width - 112, m_iStripHeight - 50, 110, 40);
    // The fixed size replaces the width of 110 set just before, so the label ends 7 pixels from
    // the right edge of the strip.
    m_pCountDownLabel->setFixedSize(105, 40);
    m_pCountDownLabel->setStyleSheet(
        QStringLiteral("QLabel{background:rgba(255,255,255,1);border-radius:20px;font-size:16px;font-family:"
                       "Arial;font-weight:bold;color:rgba(235,101,43,1);line-height:30px;border:none;padding-"
                       "right:8px;}"));
    m_pCountDownLabel->raise();
    m_pCountDownLabel->setText(tr("15s"));
    m_pCountDownLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    connect(m_clocks.countdown(), &QTimer::timeout, this, &OptionWidgetBigClass::slotCountDownTimer);

    // The caption is a child of the countdown label and moves with it when a layout takes the
    // label over. It sits on the left, while the seconds are aligned right.
    m_pCaptionLabel = new QLabel(m_pCountDownLabel);
    m_pCaptionLabel->setGeometry(5, 10, 80, 20);
    m_pCaptionLabel->setText(tr("count down"));
    m_pCaptionLabel->setStyleSheet(
        QStringLiteral("QLabel{border:none;background:rgba(255,255,255,0);font-size:16px;font-family:"
                       "PingFangSC-Regular;font-weight:Regular;color:rgba(0,0,0,1);}"));

    m_pSureBtn = new QPushButton(m_pPromptLabel);
    m_pSureBtn->setFixedSize(150, 40);
    // Only the mode 2 looks show this button; in the picture looks the click itself sends the
    // answer.
    m_pSureBtn->hide();

    m_pOptions = std::make_unique<AnswerOptions>(
        m_pPromptLabel, QStringLiteral("AnswerHintPageBigClass_AnswerBtn"), m_iOptionSide,
        QStringLiteral(
            "QPushButton {background: #00000000;border-image: url(:/Image/BigClass/img_zadan.png);"
            "font-size:20px;font-family:Arial;font-weight:bold;color:rgba(235,101,43,1);line-height:"
            "27px;}"));

    // The layouts have no parent yet. setAnswerMode gives one to those it uses, and the destructor
    // deletes the rest.
    m_pFirstRow = new QHBoxLayout;
    m_pFirstRow->setContentsMargins(0, 0, 0, 0);
    m_pSecondRow = new QHBoxLayout;
    m_pSureRow = new QHBoxLayout;
    m_pPanelLayout = new QVBoxLayout;

    m_pFrameTimer = new QTimer(this);

    // A button pressed before the card went (the window hid or closed it, or its countdown hid it)
    // still gets the release: a card the student no longer sees takes no click.
    for (int i = 0; i < AnswerOptions::Count; ++i) {
        connect(m_pOptions->button(i), &QPushButton::clicked, this, [this, i] {
            if (isVisible())
                answer_btn_clicked(i);
        });
    }
    connect(m_pSureBtn, &QPushButton::clicked, this, [this] {
        if (isVisible())
            sure_btn_clicked();
    });
    connect(m_pFrameTimer, &QTimer::timeout, this, &OptionWidgetBigClass::slotPicTimer);
    connect(m_clocks.answerClock(), &QTimer::timeout, this, &OptionWidgetBigClass::time_out);
    setWindowFlag(Qt::FramelessWindowHint);

    // The theme's pointer is the card's own cursor: it shows over the card and nowhere else.
    m_cursor = themeCursor(QStringLiteral(":/Image/BigClass/zd_ic_mouse.png"));
    setCursor(m_cursor);
}

OptionWidgetBigClass::~OptionWidgetBigClass()
{
    // Rows that no look took up belong to nobody yet.
    QList<QLayout *> orphans;
    for (QLayout *layout : {static_cast<QLayout *>(m_pFirstRow), static_cast<QLayout *>(m_pSecondRow),
                            static_cast<QLayout *>(m_pSureRow), static_cast<QLayout *>(m_pPanelLayout)})
        if (!layout->parent())
            orphans.append(layout);
    // A layout with a parent is deleted by that parent, so only loose ones are deleted here. The
    // panel layout receives its rows only in the look that also installs it, so no loose layout
    // contains another and nothing is deleted twice.
    qDeleteAll(orphans);
}

void OptionWidgetBigClass::setPromptLayout(QLayout *layout)
{
    // A widget accepts one layout and QWidget::setLayout refuses a second, which is why
    // setAnswerMode takes effect only once.
    m_pPromptLabel->setLayout(layout);
}

void OptionWidgetBigClass::setAnswerMode(int mode, bool bar)
{
    if (m_bLookSet) {
        qWarning() << "OptionWidgetBigClass: the card already has its look; mode" << mode << "ignored";
        return;
    }
    m_bLookSet = true;
    m_iMode = mode;
    if (mode == 1) {
        setPromptLayout(m_pFirstRow);
        m_cursor = themeCursor(QStringLiteral(":/Image/BigClass/wb_ic_mouse.png"));
        m_pPromptLabel->setStyleSheet(
            QStringLiteral("QLabel#OptionWidgetBigClass_PromptLabel{border-image:url(:/Image/BigClass/"
                           "wb_small_bg.png);background-color:rgba(0,0,0,0);border: none;}"));
        // The top padding pushes the letter down on the picture by 40 percent of the button's
        // present height: 48 pixels for a height of 120.
        m_pOptions->setStyleSheet(
            QStringLiteral("QPushButton {background-color:rgba(0,0,0,0);border-image: "
                           "url(:/Image/BigClass/img_wabao.png);font-size:22px;font-family:Source Han Sans "
                           "CN;font-weight:bold;color:rgba(254,250,249,1);line-height:27px;padding-top:%1px;}"
                           "QPushButton:flat {border: none;}")
                .arg(int(m_pOptions->button(0)->height() * 0.4)));
    } else if (mode == 2) {
        m_cursor = QCursor(Qt::ArrowCursor);
        m_pOptions->setSide(AnswerOptions::PlainSide);
        if (bar) {
            // The bar keeps 100 pixels free on either side and 10 below: in an area of 1000 x 700
            // it starts at 100, 590 and is 800 wide.
            m_pPromptLabel->setGeometry(100, m_iHeight - 110, m_iWidth - 200, 100);
            setPromptLayout(m_pFirstRow);
        } else {
            // This flag also steers setOptions to the two-row layout and paintEvent to the veil.
            m_bVeil = true;
            m_pPromptLabel->setGeometry((m_iWidth - PanelWidth) / 2, (m_iHeight - PanelHeight) / 2,
                                        PanelWidth, PanelHeight);
            m_pSureRow->addWidget(m_pSureBtn);
            m_pPanelLayout->addLayout(m_pFirstRow);
            m_pPanelLayout->addLayout(m_pSecondRow);
            m_pPanelLayout->addLayout(m_pSureRow);
            // From here the layout positions the countdown label, and the geometry from the
            // constructor no longer counts.
            m_pPanelLayout->addWidget(m_pCountDownLabel, 0, Qt::AlignCenter);
            m_pPanelLayout->setContentsMargins(0, 0, 0, 0);
            setPromptLayout(m_pPanelLayout);
            m_pSureBtn->show();
        }
        m_pPromptLabel->setStyleSheet(AnswerOptions::panelStyle());
        m_pOptions->setStyleSheet(AnswerOptions::plainOptionStyle());
        m_pSureBtn->setStyleSheet(AnswerOptions::confirmStyle());
        update();
    } else {
        // Any mode other than 1 and 2 keeps the pictures and the pointer set by the constructor.
        setPromptLayout(m_pFirstRow);
    }
    // The widget holds its own copy of the cursor, so changing m_cursor has no effect until it is
    // set again.
    setCursor(m_cursor);
}

// Chooses the arrangement from m_bVeil and m_iMode, so a call before setAnswerMode would lay out
// the picture strip whatever look follows.
void OptionWidgetBigClass::setOptions(int optionCount, QString rightAnswer)
{
    m_clocks.answerClock()->start();
    if (m_bVeil) {
        m_pOptions->layTwoRows(optionCount, m_pFirstRow, m_pSecondRow, false);
    } else {
        m_pOptions->layOneRow(optionCount, m_pFirstRow);
        if (m_iMode == 2) {
            // Taking both widgets out and adding them again keeps them behind the letters when the
            // options are laid out a second time. On the first call they are not in the row and
            // the removal does nothing.
            m_pFirstRow->removeWidget(m_pSureBtn);
            m_pFirstRow->removeWidget(m_pCountDownLabel);
            m_pFirstRow->addWidget(m_pSureBtn);
            m_pFirstRow->addWidget(m_pCountDownLabel);
            m_pSureBtn->show();
        } else if (!m_bRowFramed) {
            // The stretches at both ends centre the pictures. The flag keeps a second call from
            // adding another pair.
            m_bRowFramed = true;
            m_pFirstRow->insertStretch(0);
            m_pFirstRow->addStretch();
            m_pFirstRow->setSpacing(3);
        }
    }
    m_strRightAnswer = rightAnswer;
}

void OptionWidgetBigClass::stopCountDown()
{
    m_clocks.countdown()->stop();
}

bool OptionWidgetBigClass::isAnswerClockActive() const
{
    return m_clocks.answerClock()->isActive();
}

QString OptionWidgetBigClass::countDownText() const
{
    return m_pCountDownLabel->text();
}

bool OptionWidgetBigClass::isCountDownActive() const
{
    return m_clocks.countdown()->isActive();
}

bool OptionWidgetBigClass::isFrameTimerActive() const
{
    return m_pFrameTimer->isActive();
}

// Handles a click on an option. In mode 2 it only records the letter, which may change until it is
// confirmed. In the other modes it locks the options, sends the answer and starts the animation.
void OptionWidgetBigClass::answer_btn_clicked(int index)
{
    const QString letter = AnswerOptions::letter(index);
    if (letter.isEmpty() || m_bSubmitted)
        return;
    if (m_iMode != 2)
        m_pOptions->setEnabled(false);
    // Stopped before the elapsed time is read for the message. In mode 2 later clicks find the
    // clock already stopped, so the time stays that of the first click.
    m_clocks.answerClock()->stop();
    m_strChosen = letter;
    if (m_iMode == 2)
        return;

    // The click is the answer: it is sent now and shown by the animation.
    m_bSubmitted = true;
    m_pClickedBtn = m_pOptions->button(index);
    // The letter is cleared so that it does not lie over the animation pictures.
    m_pClickedBtn->setText(QString());
    m_pFrameTimer->start(FrameMs);

    const QString json =
        AnswerSubmit::fromStudent(m_strChosen, m_clocks.elapsedMs(), m_iIcon).themedJson(m_iMode);
    qDebug().noquote() << "answer_btn_clicked():" << LogText::of(json, LogText::MessageLength);
    SocketHandler::instance()->sendRoomMessage(QString(), json, QString());
    // Kept because the report comes only when the animation ends, and it must carry the same text
    // that was sent.
    m_strSentData = json;
}

// Ticks 1 to 8 show frames 1 to 8. The ninth finds m_iFrame at 9, stops the timer and reports,
// about 900 ms after the click.
void OptionWidgetBigClass::slotPicTimer()
{
    if (m_iFrame > FrameCount) {
        m_pFrameTimer->stop();
        m_iFrame = 1;
        // The window may delete the card from its slot: nothing of the card is touched afterwards.
        emit sigOwerAnswer(m_strChosen == m_strRightAnswer, m_strRightAnswer, m_strSentData);
        return;
    }
    if (m_pClickedBtn)
        m_pClickedBtn->setStyleSheet(frameStyle(m_strChosen == m_strRightAnswer, m_iMode, m_iFrame));
    ++m_iFrame;
}

void OptionWidgetBigClass::time_out()
{
    m_clocks.addAnswerStep();
}

void OptionWidgetBigClass::slotCountDownTimer()
{
    bool ranOut = false;
    const int shown = m_clocks.countDownTick(&ranOut);
    // Hiding leaves the frame timer alone, so an answer clicked just before the end still plays
    // out and is reported.
    if (ranOut)
        hide();
    m_pCountDownLabel->setText(tr("%1s").arg(shown));
}

void OptionWidgetBigClass::sure_btn_clicked()
{
    // Without a choice the button does nothing and stays usable, so the student can still pick a
    // letter and confirm.
    if (m_strChosen.isEmpty() || m_bSubmitted)
        return;
    m_bSubmitted = true;
    m_pOptions->setEnabled(false);
    m_pSureBtn->setEnabled(false);

    const QString json = AnswerSubmit::fromStudent(m_strChosen, m_clocks.elapsedMs(), m_iIcon).clickerJson();
    SocketHandler::instance()->sendRoomMessage(QString(), json, QString());
    // Kept as the last statement because the receiver may delete the card, as in slotPicTimer.
    emit sigOwerAnswer(m_strChosen == m_strRightAnswer, m_strRightAnswer, json);
}

void OptionWidgetBigClass::paintEvent(QPaintEvent *)
{
    if (m_bVeil)
        PopupBackdrop::paintVeil(this, 10);
}
