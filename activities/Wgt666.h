#pragma once

#include <QWidget>

class QLabel;
class QTimeLine;

// A three-second cheer animation over the classroom, played once; then it hides. Theme 0
// "666", 1 "bang", 2 "jiayou"; another theme plays without pictures.
class Wgt666 : public QWidget
{
    Q_OBJECT
public:
    static constexpr int PlayMs = 3000;

    Wgt666(int width, int height, QWidget *parent = nullptr);

    void setTheme(int theme);

    // "666_00009" and the like: the frame's picture name, five digits; empty for an unknown theme.
    static QString frameName(int theme, int index);
    // The last frame shown, or an empty text.
    QString currentFrame() const { return m_strFrame; }

public slots:
    void slotPic(int iIndex);
    void slotFinished();

private:
    int m_iTheme = 0;
    int m_iWidth;
    int m_iHeight;
    QLabel *m_pPictureLab;
    QTimeLine *m_pTimeLine;
    QString m_strFrame;
};
