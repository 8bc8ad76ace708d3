#pragma once

#include <QWidget>

class QPushButton;

// The device check's first page: a greeting and the start button.
class StartCheckWidget : public QWidget
{
    Q_OBJECT

public:
    explicit StartCheckWidget(QWidget *parent = nullptr);

    QPushButton *startButton() const { return m_startBtn; }

signals:
    void sigJumpToNet();

private:
    QPushButton *m_startBtn = nullptr;
};
