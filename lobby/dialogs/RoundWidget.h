#pragma once

#include <QWidget>

class QLabel;

// The decorated frame under the recorded-lesson player: a title tab and a white panel with an
// orange border over a painted background.
class RoundWidget : public QWidget
{
    Q_OBJECT

public:
    explicit RoundWidget(QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_pTitleLabel = nullptr;
    QWidget *m_pPanel = nullptr;
};
