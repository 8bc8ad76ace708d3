#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

// A button drawn from two pictures, the hovered one over the normal one, shaped like the
// normal picture.
class CustomBtn : public QWidget
{
    Q_OBJECT
public:
    CustomBtn(const QString &normalPath, const QString &hoveredPath, QWidget *parent = nullptr);

    bool isHovered() const { return m_hovered; }

signals:
    void sigClicked();

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_normalPath;
    QString m_hoveredPath;
    QPixmap m_normalPicture;
    QPixmap m_hoveredPicture;
    bool m_hovered = false;
};
