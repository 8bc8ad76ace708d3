#pragma once

#include <QList>
#include <QWidget>

class QLabel;
class QPushButton;

// The result page of a run with a failed device check: one row per failed check (network,
// camera, speaker, microphone, filling top left, top right, bottom left, bottom right), and the
// "check again" and "ask for support" buttons.
class ProblemCheckWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ProblemCheckWidget(QWidget *parent = nullptr);

    // Fills the rows from the verdicts in GlobalValue.
    void showProblems();
    // The smallest of the rows 0 to 3 that is not in used, or -1.
    static int firstFreeRow(const QList<int> &used);

    struct Row
    {
        QLabel *container = nullptr;
        QLabel *icon = nullptr;
        QLabel *name = nullptr;
        QLabel *tip = nullptr;
    };
    const Row &row(int index) const { return m_rows[index]; }
    QPushButton *againButton() const { return m_againBtn; }
    QPushButton *supportButton() const { return m_supportBtn; }
    QLabel *arrangedNote() const { return m_arrangedNote; }

signals:
    void sigHelp();
    void sigAgain();

public slots:
    void slotHelp();
    void slotDisappear();

private:
    Row m_rows[4];
    QPushButton *m_againBtn = nullptr;
    QPushButton *m_supportBtn = nullptr;
    QLabel *m_arrangedNote = nullptr;
    bool m_firstHelp = true;
};
