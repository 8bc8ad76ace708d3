#include "rooms/seats/SeatTests.h"

#include "app/HttpInterFace.h"
#include "app/SocketHandler.h"
#include "board/BoardView.h"
#include "platform/system/LogText.h"
#include "rooms/BoardTools.h"
#include "rooms/Discard.h"
#include "rooms/OutTestAnswer.h"
#include "rooms/RoomMessage.h"
#include "rooms/ShareObjectReader.h"
#include "rooms/TestStatistic.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QtDebug>

SeatTests::SeatTests(Window window, BoardTools *board) : m_window(std::move(window)), m_board(board) {}

QPushButton *SeatTests::createButton(const QRect &geometry)
{
    m_pOutTestBtn = new QPushButton(m_window.window);
    m_pOutTestBtn->setObjectName(QStringLiteral("ChatRoomSizTeen_OutTest"));
    m_pOutTestBtn->setFlat(true);
    m_pOutTestBtn->setFocusPolicy(Qt::NoFocus);
    m_pOutTestBtn->setGeometry(geometry);
    m_pOutTestBtn->hide();
    connect(m_pOutTestBtn, &QPushButton::clicked, this, &SeatTests::open_out_test);
    return m_pOutTestBtn;
}

RoomDispatch::Domain SeatTests::outTestRow()
{
    return RoomDispatch::commands(QStringLiteral("out_test"),
                                  {{QStringLiteral("open"), [this](const RoomMessage &) {
                                        if (m_pOutTestBtn)
                                            m_pOutTestBtn->show();
                                        openOutTestWindow(m_window.dpi);
                                    }}});
}

RoomDispatch::Domain SeatTests::testStatisticRow()
{
    return RoomDispatch::commands(
        QStringLiteral("in_test_statistic"),
        {{QStringLiteral("open"), [this](const RoomMessage &) { onTestStatisticOpen(); }},
         {QStringLiteral("close"), [this](const RoomMessage &) {
              ++m_iTestStatisticRequest;
              closeTestStatistic();
          }}});
}

void SeatTests::open_out_test()
{
    openOutTestWindow(m_window.dpi);
}

void SeatTests::openOutTestWindow(int dpi)
{
    const bool classRuns = m_window.classActive() && m_window.serviceConnected();
    if (m_pOutTestWidget && (m_bOutTestOfThisClass || !classRuns)) {
        // A window the student left comes back as they left it, with what they typed.
        showOutTestWindowAgain();
        return;
    }
    // A window left from a class that has ended can no longer hand anything in: the class that runs
    // gives its own test in its place.
    closeOutTestWindow();
    const HttpInterFace *data = HttpInterFace::instance();
    m_pOutTestWidget = new OutTestWidget(dpi, nullptr);
    m_pOutTestWidget->setAttribute(Qt::WA_DeleteOnClose);
    // While its class runs the student's answer may still go out: leaving the window keeps the page.
    m_pOutTestWidget->setKeepsPageOnLeave(
        [tests = QPointer<SeatTests>(this)] { return tests && tests->outTestClassRuns(); });
    m_bOutTestOfThisClass = classRuns;
    m_bOutTestHandedIn = false;
    m_pOutTestWidget->open(data->paper_id_out_lesson, data->class_id);
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect desk = screen ? screen->availableGeometry() : QRect(0, 0, 1366, 738);
    m_pOutTestWidget->setGeometry(0, 0, desk.width(), desk.height());
    m_pOutTestWidget->show();
}

void SeatTests::closeOutTestWindow()
{
    OutTestWidget *window = m_pOutTestWidget;
    m_pOutTestWidget = nullptr;
    if (!window)
        return;
    window->closeWithPage();
    window->deleteLater();
}

bool SeatTests::outTestClassRuns() const
{
    return m_bOutTestOfThisClass && m_window.classActive() && m_window.serviceConnected();
}

void SeatTests::submitOutTest(const QString &data)
{
    // The page of a window whose answer went out answers again (a second press of its button):
    // the teacher has that answer already.
    if (!m_pOutTestWidget && m_bOutTestHandedIn) {
        qWarning().noquote() << "out-of-class test: handed in already; not sent again:"
                             << LogText::of(data, LogText::MessageLength);
        return;
    }
    // Only the class the test was given in takes its answer, and only while it runs: after the
    // teacher's end its connection is gone, after a leave the class is over.
    const bool classRuns =
        m_window.classActive() && m_window.serviceConnected() && (!m_pOutTestWidget || m_bOutTestOfThisClass);
    if (classRuns) {
        const QString message = OutTestAnswer::message(data);
        const bool sent = SocketHandler::instance()->sendRoomMessage(QString(), message, QString());
        qDebug().noquote() << "submitOutTest:" << LogText::of(message, LogText::MessageLength);
        if (sent) {
            m_bOutTestHandedIn = m_pOutTestWidget != nullptr;
            closeOutTestWindow();
            return;
        }
    }
    // The window stays: the student reads why and, in a running class, can hand it in again.
    qWarning().noquote() << "out-of-class test:" << (classRuns ? "not connected;" : "the class is over;")
                         << "the answer did not go out:" << LogText::of(data, LogText::MessageLength);
    if (!m_pOutTestWidget)
        return;
    if (classRuns) {
        m_pOutTestWidget->showNotice(tr("Your answer did not reach the teacher. Please hand it in again."));
        // Left right after the hand-in: the window comes back, so that a failure never looks like
        // the window going with an answer that went out.
        showOutTestWindowAgain();
    } else
        m_pOutTestWidget->showNotice(tr("The class has ended. Your answer did not reach the teacher."));
}

void SeatTests::showOutTestWindowAgain()
{
    if (!m_pOutTestWidget || !m_pOutTestWidget->isHidden())
        return;
    m_pOutTestWidget->show();
    m_pOutTestWidget->raise();
    m_pOutTestWidget->activateWindow();
}

void SeatTests::classEnded()
{
    if (!m_pOutTestWidget)
        return;
    m_pOutTestWidget->showNotice(tr("The class has ended. The test can no longer be handed in."));
    // The test window lies over the class window, whose end notice the student must answer.
    if (m_window.window) {
        m_window.window->raise();
        m_window.window->activateWindow();
    }
}

void SeatTests::applyStatus(const QString &text)
{
    if (const std::optional<bool> status = ShareObjectReader::outTestStatus(text)) {
        qDebug() << "out_test status:" << *status;
        // A false status leaves the button as it is.
        if (*status && m_pOutTestBtn)
            m_pOutTestBtn->show();
    }
}

void SeatTests::onTestStatisticOpen()
{
    closeTestStatistic();
    const int request = ++m_iTestStatisticRequest;
    // The three queries wait for their answers; room messages and leave roads may run meanwhile.
    HttpInterFace *http = HttpInterFace::instance();
    const int classId = m_window.classId();
    http->bGetStudentPreviewInfo(classId);
    http->bGetStudentLastHomeworkInfo(classId);
    http->bGetTestEndInfo(http->paper_id_enter_lesson, classId);
    if (request != m_iTestStatisticRequest || !m_window.classActive() || !m_window.serviceConnected()) {
        qWarning() << "test statistic: closed or class over while it was fetched; no panel";
        return;
    }
    BoardView *board = m_board->currentBoard();
    if (m_pTestStatistic || !board)
        return;
    const QSize area = m_board->areaSize();
    auto *mask = new QWidget(board);
    mask->setObjectName(QStringLiteral("SeatRoom_TestStatisticMask"));
    mask->setAttribute(Qt::WA_DeleteOnClose);
    mask->setFixedSize(area);
    mask->setStyleSheet(QStringLiteral("QWidget{background:rgba(0,0,0,50%);}"));
    mask->show();
    mask->raise();
    auto *panel =
        new PrimerTestWidget({TestStatistic::ownRow(*http)}, TestStatistic::questionTexts(*http), mask);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->move(TestStatistic::panelRect(area).topLeft());
    panel->show();
    connect(panel, &PrimerTestWidget::sigCloseBtn, this, &SeatTests::close_test_statistic);
    m_pTestStatisticMask = mask;
    m_pTestStatistic = panel;
}

void SeatTests::closeTestStatistic()
{
    discard(m_pTestStatistic);
    discard(m_pTestStatisticMask);
}

void SeatTests::close_test_statistic()
{
    closeTestStatistic();
}

void SeatTests::reset()
{
    m_bOutTestOfThisClass = false;
    m_bOutTestHandedIn = false;
    ++m_iTestStatisticRequest;
    closeTestStatistic();
    if (m_pOutTestBtn)
        m_pOutTestBtn->hide();
    // Its class is over and the class window goes: an answer handed in after the end went to the
    // log then, and the page's renderer is not kept for nothing.
    closeOutTestWindow();
}
