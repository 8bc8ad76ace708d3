#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

// The award kinds the tiles animate (0 thumbs-up, 1 ice cream, 2 candy, 3 cake, 4 gift, 5 star,
// 6 burst) and their pictures. The sets hold frames 1 to 9.
class QLabel;
class QTimeLine;

class AwardPictures
{
public:
    static constexpr int Frames = 9;

    // "thumbsup" ... "star" for kinds 0 to 5; empty for any other kind.
    static QString name(int kind);
    // The frame's picture of the tiles' sets; empty for a kind outside 0 to 6.
    static QString tileFrame(int kind, int frame);
    // The picture scaled into size (smooth) with the given aspect mode; null when there is none.
    // Scaled frames are kept, so a running animation loads and scales each picture once.
    static QPixmap scaledFrame(const QString &path, const QSize &size, Qt::AspectRatioMode mode);

    // The tiles' award run: shows the label and starts the time line over frames 0 to 9, unless
    // it runs already (the running one then goes on with the new kind).
    static void play(QLabel *label, QTimeLine *timeLine);
    // Shows the kind's picture of a frame fitted into size, or nothing where the set has none.
    static void showFrame(QLabel *label, int kind, int frame, const QSize &size);
};
