#pragma once

#include <QWidget>

class QLabel;
class QVBoxLayout;

// The rest-break pop-up: the dim backdrop over the covered area and a card in its centre with
// a rest picture and "rest...". The window shows it while the class is on a break.
class RestWgt : public QWidget
{
    Q_OBJECT
public:
    static constexpr int CardWidth = 420;
    static constexpr int CardHeight = 280;

    RestWgt(int width, int height, QWidget *parent = nullptr);

    QLabel *card() const { return m_pPanel; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_iWidth = 0;
    int m_iHeight = 0;
    QLabel *m_pPanel = nullptr;
    QLabel *m_pPicture = nullptr;
    QLabel *m_pText = nullptr;
    QVBoxLayout *m_pLayout = nullptr;
};
