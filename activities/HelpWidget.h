#pragma once

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

// The help picture: a card with the service's slogan, group number and picture over a tinted
// screen. The window calls loadPicture once after creating it; sigClosed is the close button.
class HelpWidget : public QWidget
{
    Q_OBJECT
public:
    explicit HelpWidget(QWidget *parent = nullptr);

    // Asks the service for the texts and the picture's address, then fetches the picture
    // (http(s) only, 10 s, 8 MiB). What does not arrive stays empty.
    void loadPicture();

signals:
    void sigClosed();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_pCardLab = nullptr;
    QLabel *m_pSloganLab = nullptr;
    QLabel *m_pNumberTitleLab = nullptr;
    QLabel *m_pNumberLab = nullptr;
    QPushButton *m_pCloseBtn = nullptr;
    QHBoxLayout *m_pNumberLayout = nullptr;
    QLabel *m_pPictureLab = nullptr;
    QHBoxLayout *m_pPictureLayout = nullptr;
    QLabel *m_pBottomLab = nullptr;
    QVBoxLayout *m_pCardLayout = nullptr;
};
