#pragma once

#include <QWidget>

class QLabel;
class QVBoxLayout;

// One picture card of the lesson feedback; the first press emits its index, later ones nothing.
class FeedbackCustom : public QWidget
{
    Q_OBJECT
public:
    FeedbackCustom(int width, int height, QWidget *parent = nullptr);

    // Any index but 0 shows the second card's picture.
    void setIndex(int index);
    int index() const { return m_iIndex; }

signals:
    void sigClicked(int index);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    int m_iWidth;
    int m_iHeight;
    QLabel *m_pPictureLab;
    QLabel *m_pMarkLab;
    QVBoxLayout *m_pLayout;
    int m_iIndex = 0;
    bool m_bClickable = true;
};
