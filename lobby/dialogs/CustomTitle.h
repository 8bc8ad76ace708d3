#pragma once

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QPushButton;

// The title bar across the top of the frameless lobby window: logo, title, minimise, (hidden)
// maximise and close. The application style sheet gives the buttons their pictures by object name.
class CustomTitle : public QWidget
{
    Q_OBJECT

public:
    explicit CustomTitle(QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const;

signals:
    void sigMinBtn();
    void sigMaxBtn(bool bClicked);
    void sigCloseBtn();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int m_iWidth = 0;
    QLabel *m_pLogoLabel = nullptr;
    QLabel *m_pTitleLabel = nullptr;
    QPushButton *m_pMinBtn = nullptr;
    QPushButton *m_pMaxBtn = nullptr;
    QPushButton *m_pCloseBtn = nullptr;
    QHBoxLayout *m_pLayout = nullptr;
};
