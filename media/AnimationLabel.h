#pragma once

#include <QLabel>

// A label with a rotation angle, on which the large-class tile plays its award burst. It draws
// its style (the burst picture is the style's border image) and contents turned by the angle
// about its centre.
class AnimationLabel : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(int rotate READ rotate WRITE setRotate)

public:
    explicit AnimationLabel(QWidget *parent = nullptr);

    int rotate() const { return m_rotate; }
    void setRotate(int angle);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_rotate = 0;
};
