/*
 * Maps an award kind and frame number to a resource path, scales that picture through QPixmapCache
 * and shows it on a label. play starts the time line; showFrame then draws whichever frame it is
 * given.
 */
#include "media/AwardPictures.h"

#include <QLabel>
#include <QPixmapCache>
#include <QTimeLine>

QString AwardPictures::name(int kind)
{
    static const char *const names[] = {"thumbsup", "icecream", "candy", "cake", "gift", "star"};
    if (kind < 0 || kind > 5)
        return QString();
    return QString::fromLatin1(names[kind]);
}

QString AwardPictures::tileFrame(int kind, int frame)
{
    if (kind == 6)
        return QStringLiteral(":/Image/BigClass/boom_0%1.png").arg(frame);
    const QString set = name(kind);
    if (set.isEmpty())
        return QString();
    // Kind 0, frame 3 gives ":/Image/award/thumbsup_00003.png".
    return QStringLiteral(":/Image/award/%1_0000%2.png").arg(set).arg(frame);
}

QPixmap AwardPictures::scaledFrame(const QString &path, const QSize &size, Qt::AspectRatioMode mode)
{
    if (path.isEmpty() || size.isEmpty())
        return QPixmap();
    // Size and mode belong to the key, because the same file scaled differently is another pixmap.
    const QString key =
        QStringLiteral("award:%1:%2x%3:%4").arg(path).arg(size.width()).arg(size.height()).arg(mode);
    QPixmap scaled;
    // The cache may drop entries at its size limit; the picture is then loaded and scaled again.
    if (QPixmapCache::find(key, &scaled))
        return scaled;
    const QPixmap picture(path);
    if (picture.isNull())
        return QPixmap();
    scaled = picture.scaled(size, mode, Qt::SmoothTransformation);
    QPixmapCache::insert(key, scaled);
    return scaled;
}

void AwardPictures::play(QLabel *label, QTimeLine *timeLine)
{
    label->show();
    if (timeLine->state() == QTimeLine::Running)
        return;
    // Removes the last frame left from an earlier run.
    label->clear();
    timeLine->setFrameRange(0, Frames);
    timeLine->start();
}

void AwardPictures::showFrame(QLabel *label, int kind, int frame, const QSize &size)
{
    const QPixmap picture = scaledFrame(tileFrame(kind, frame), size, Qt::KeepAspectRatio);
    if (picture.isNull())
        label->clear();
    else
        label->setPixmap(picture);
}
