#include "activities/OptionWidget.h"

#include "activities/AnswerOptions.h"
#include "activities/AnswerSubmit.h"
#include "activities/PopupBackdrop.h"
#include "app/SocketHandler.h"
#include "lobby/dialogs/ImageResources.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int PanelWidth = 250;
constexpr int PanelHeight = 260;
} // namespace

OptionWidget::OptionWidget(int width, int height, QWidget *parent)
    : QWidget(parent), m_iWidth(width), m_iHeight(height), m_clocks(this)
{
    ImageResources::init();
    // The card covers the area it was given, also where the panel is larger than the area.
    resize(width, height);

    m_pPanel = new QLabel(this);
    m_pPanel->setGeometry((width - PanelWidth) / 2, (height - PanelHeight) / 2, PanelWidth, PanelHeight);
    m_pPanel->setStyleSheet(QStringLiteral(
        "QLabel{background:rgba(253,243,234,1);border:5px solid rgba(255,255,255,1);border-radius:15px;}"));

    m_pCountDownLabel = new QLabel(m_pPanel);
    m_pCountDownLabel->setStyleSheet(
        QStringLiteral("QLabel{background:rgba(0,0,0,0);border:none;font-size:18px;font-family:Microsoft "
                       "YaHei;font-weight:400;color:rgba(67,67,67,1);line-height:25px;}"));
    m_pCountDownLabel->setFixedHeight(30);
    m_pCountDownLabel->raise();
    m_pCountDownLabel->setText(tr("15s"));
    m_pCountDownLabel->setAlignment(Qt::AlignCenter);

    connect(m_clocks.countdown(), &QTimer::timeout, this, &OptionWidget::slotCountDownTimer);

    m_pOptions = std::make_unique<AnswerOptions>(this, QStringLiteral("AnswerHintPage_AnswerBtn"),
                                                 AnswerOptions::PlainSide, AnswerOptions::plainOptionStyle());

    m_pSureBtn = new QPushButton(m_pPanel);
    m_pSureBtn->setFlat(true);
    m_pSureBtn->setFocusPolicy(Qt::NoFocus);
    m_pSureBtn->setFixedSize(150, 40);
    m_pSureBtn->setStyleSheet(AnswerOptions::confirmStyle());

    // The letters go between the stretches, so each row sits centred.
    m_pFirstRow = new QHBoxLayout;
    m_pFirstRow->addStretch();
    m_pFirstRow->addStretch();
    m_pSecondRow = new QHBoxLayout;
    m_pSecondRow->addStretch();
    m_pSecondRow->addStretch();
    m_pSureRow = new QHBoxLayout;
    m_pSureRow->addWidget(m_pSureBtn);
    m_pPanelLayout = new QVBoxLayout;
    m_pPanelLayout->addLayout(m_pFirstRow);
    m_pPanelLayout->addLayout(m_pSecondRow);
    m_pPanelLayout->addLayout(m_pSureRow);
    m_pPanelLayout->addWidget(m_pCountDownLabel);
    m_pPanelLayout->setContentsMargins(0, 0, 0, 0);
    m_pPanel->setLayout(m_pPanelLayout);

    // A button pressed before the card went (the window closed it, or its countdown hid it) still
    // gets the release: a card the student no longer sees takes no click.
    connect(m_pSureBtn, &QPushButton::clicked, this, [this] {
        if (isVisible())
            sure_btn_clicked();
    });
    for (int i = 0; i < AnswerOptions::Count; ++i) {
        connect(m_pOptions->button(i), &QPushButton::clicked, this, [this, i] {
            if (isVisible())
                answer_btn_clicked(i);
        });
    }
    connect(m_clocks.answerClock(), &QTimer::timeout, this, &OptionWidget::time_out);
}

OptionWidget::~OptionWidget() = default;

void OptionWidget::setOptions(int optionCount, const QString &rightAnswer)
{
    m_clocks.answerClock()->start();
    m_pOptions->layTwoRows(optionCount, m_pFirstRow, m_pSecondRow, true);
    m_strRightAnswer = rightAnswer;
}

void OptionWidget::stopCountDown()
{
    m_clocks.countdown()->stop();
}

bool OptionWidget::isAnswerClockActive() const
{
    return m_clocks.answerClock()->isActive();
}

QString OptionWidget::countDownText() const
{
    return m_pCountDownLabel->text();
}

bool OptionWidget::isCountDownActive() const
{
    return m_clocks.countdown()->isActive();
}

void OptionWidget::answer_btn_clicked(int index)
{
    const QString letter = AnswerOptions::letter(index);
    if (letter.isEmpty() || m_bSubmitted)
        return;
    // The answer time is the time to the first click; later clicks only change the choice.
    m_clocks.answerClock()->stop();
    m_strChosen = letter;
}

void OptionWidget::time_out()
{
    m_clocks.addAnswerStep();
}

void OptionWidget::sure_btn_clicked()
{
    if (m_strChosen.isEmpty() || m_bSubmitted)
        return;
    m_bSubmitted = true;
    m_pOptions->setEnabled(false);
    m_pSureBtn->setEnabled(false);

    const QString json = AnswerSubmit::fromStudent(m_strChosen, m_clocks.elapsedMs(), m_iIcon).clickerJson();
    SocketHandler::instance()->sendRoomMessage(QString(), json, QString());
    // The window may delete the card from its slot: nothing of the card is touched afterwards.
    emit sigOwerAnswer(m_strChosen == m_strRightAnswer, m_strRightAnswer, json);
}

void OptionWidget::slotCountDownTimer()
{
    bool ranOut = false;
    const int shown = m_clocks.countDownTick(&ranOut);
    if (ranOut)
        hide();
    m_pCountDownLabel->setText(tr("00:%1s").arg(shown));
}

void OptionWidget::paintEvent(QPaintEvent *)
{
    PopupBackdrop::paintVeil(this, 10);
}
