#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

// The board's seven colours. The "color" field of every stroke message is an index into it.
class BoardPalette
{
public:
    static constexpr int Size = 7;
    static constexpr int DefaultIndex = 4; // "#228bf7", the pen's colour at start
    static constexpr int EraserIndex = 6;  // "#ffffff", what an eraser stroke carries

    static const QStringList &names();
    // The colour of an index; an index outside the palette gives the default colour.
    static QColor colour(int index);
    static bool contains(qint64 index) { return index >= 0 && index < Size; }
};
