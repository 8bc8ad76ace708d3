/*
 * Plays a short picture sequence chosen by theme number, then hides itself. setTheme sets the
 * frame range and starts the time line, whose frame numbers slotPic turns into resource names and
 * pictures. The widget is hidden, not deleted, at the end, and setTheme does not show it, so the
 * caller must show it for another play.
 */
#include "activities/Wgt666.h"

#include "lobby/dialogs/ImageResources.h"

#include <QLabel>
#include <QPixmap>
#include <QTimeLine>

namespace {

// The last number is inclusive and frames start at 0, so 43 means 44 pictures.
struct Frames
{
    const char *stem;
    int last;
};

bool framesOf(int theme, Frames *out)
{
    static const Frames themes[] = {{"666", 43}, {"bang", 52}, {"jiayou", 46}};
    if (theme < 0 || theme > 2)
        return false;
    *out = themes[theme];
    return true;
}

} // namespace

Wgt666::Wgt666(int width, int height, QWidget *parent)
    : QWidget(parent), m_iWidth(width), m_iHeight(height), m_pPictureLab(new QLabel(this)),
      m_pTimeLine(new QTimeLine(PlayMs, this))
{
    ImageResources::init();
    setStyleSheet(QStringLiteral("QWidget{border:none}"));
    // The picture's rectangle with equal margins: the covered area.
    resize(width, height);
    // Centred by integer division: an area of 1000 x 600 puts the picture at (264, 167).
    m_pPictureLab->setGeometry((width - 472) / 2, (height - 265) / 2, 472, 265);
    m_pPictureLab->setStyleSheet(QStringLiteral("QLabel{border:none;background:rgba(0,0,0,0);}"));
    m_pPictureLab->setScaledContents(true);
    connect(m_pTimeLine, &QTimeLine::frameChanged, this, &Wgt666::slotPic);
    connect(m_pTimeLine, &QTimeLine::finished, this, &Wgt666::slotFinished);
}

QString Wgt666::frameName(int theme, int index)
{
    Frames frames;
    if (!framesOf(theme, &frames))
        return QString();
    // The number is padded to five digits: theme 0 with index 7 gives "666_00007".
    return QStringLiteral("%1_%2").arg(QLatin1String(frames.stem)).arg(index, 5, 10, QLatin1Char('0'));
}

void Wgt666::setTheme(int theme)
{
    m_iTheme = theme;
    Frames frames;
    if (framesOf(theme, &frames))
        m_pTimeLine->setFrameRange(0, frames.last);
    // Started for an unknown theme too, so slotFinished still hides the widget; the range then
    // stays as it was.
    m_pTimeLine->start();
}

void Wgt666::slotPic(int iIndex)
{
    // A picture a frame, set straight on the label: restyling the widget each frame would
    // re-polish it 25 times a second for the same look.
    m_strFrame = frameName(m_iTheme, iIndex);
    // An unknown theme has no frame name; clearing the label removes a picture left from an
    // earlier play.
    if (m_strFrame.isEmpty()) {
        m_pPictureLab->clear();
        return;
    }
    m_pPictureLab->setPixmap(QPixmap(QStringLiteral(":/Image/BigClass/666/%1.png").arg(m_strFrame)));
}

void Wgt666::slotFinished()
{
    hide();
}
