#pragma once

#include <QWidget>

// The dimmed panel that the dice game lays over the page. The window sizes it and adds the
// rolling and result pictures; the panel keeps presses from reaching the page or board below.
class DiceWidget : public QWidget
{
    Q_OBJECT
public:
    explicit DiceWidget(QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};
