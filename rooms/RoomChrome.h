#pragma once

#include "rooms/ContentArea.h"

#include <QObject>
#include <QSize>
#include <QString>
#include <QVector>

class MessageWidget;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTimer;
class QWidget;

// What every classroom window shows around its contents: the background, the title bar with its
// logo, re-login notice and window buttons, the class clock, the notice bar with the award row of
// the own star total, the centred hint of two seconds, and the dimmed prompt of the roads out of a
// class.
class RoomChrome : public QObject
{
    Q_OBJECT

public:
    // Builds them on the window of that desktop size, in this order, as the window's first children.
    RoomChrome(QWidget *window, const QSize &desk);

    // Sizes the clock label and the notice bar by the room's content area.
    void sizeTo(const ContentArea &area);
    // The title bar, the clock row and nothing else, for a room that lays out no contents yet.
    void layOutShell();
    // The class clock and the award strip on a page of the room's own (a window-sized page at the
    // window's corner, so the rooms' window coordinates hold on it) instead of the window.
    void moveClockRowTo(QWidget *host);

    QWidget *titleBar() const { return m_pTitleBar; }
    QPushButton *closeButton() const { return m_pCloseBtn; }
    QPushButton *minButton() const { return m_pMinBtn; }
    QLabel *clockLabel() const { return m_pClockLabel; }
    // The blue bar beside the clock; the award row fills its layout.
    QWidget *noticeBar() const { return m_pNoticeBar; }
    QHBoxLayout *noticeLayout() const { return m_pNoticeLayout; }
    QLabel *hintLabel() const { return m_pHintLabel; }

    // The clock's text; the start of a class's clock.
    void setClockText(const QString &text);
    QString clockText() const;
    void resetClock();
    // The class's time: the elapsed seconds once the class has started, the start before.
    void showClassTime(bool started, int elapsedSeconds);
    // The re-login notice, shown while the message server connection is being re-established.
    void showRelogin();
    void hideReloginLabel();
    bool isReloginLabelVisible() const;
    // The award row beside the clock: the pictures of the own star total, largest first.
    void showRewardStrip(int stars);
    int rewardStripSize() const { return m_listAwardLabels.size(); }
    // Empties the award row.
    void clearAwardRow();
    // The centred hint: shows text for two seconds (a new hint restarts the two seconds).
    void showHint(const QString &text);
    // The dimmed overlay over the whole window with one prompt of MessageWidget's button set type
    // (replacing an earlier one).
    MessageWidget *openPrompt(int type, const QString &content);
    // The prompt and its overlay gone (deleted from the event loop: the prompt may be the sender
    // of the click being handled); nothing when none is open.
    void closePrompt();
    // The hint gone and emptied, the award row empty, the clock at its start, no re-login notice.
    void reset();

public slots:
    // The centred hint's two seconds are over.
    void close_question_hint();

protected:
    // Keeps an open prompt above whatever of the window shows or is raised while it is open.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchWindowChild(QObject *child);

    QWidget *m_window;
    QSize m_desk;
    QWidget *m_pTitleBar = nullptr;
    QLabel *m_pReloginLabel = nullptr;
    QPushButton *m_pMinBtn = nullptr;
    QPushButton *m_pCloseBtn = nullptr;
    QLabel *m_pClockLabel = nullptr;
    QWidget *m_pNoticeBar = nullptr;
    QHBoxLayout *m_pNoticeLayout = nullptr;
    QVector<QLabel *> m_listAwardLabels;
    QLabel *m_pHintLabel = nullptr;
    QTimer *m_pHintTimer = nullptr;
    QWidget *m_pPromptMask = nullptr;
    MessageWidget *m_pPrompt = nullptr;
};
