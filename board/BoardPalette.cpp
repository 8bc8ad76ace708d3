/*
 * Turns the colour index of a message into a QColor, from a table built once, on first use, out of
 * the colour texts in names().
 */
#include "board/BoardPalette.h"

#include <array>

const QStringList &BoardPalette::names()
{
    static const QStringList list{QStringLiteral("#000000"), QStringLiteral("#d1021c"),
                                  QStringLiteral("#fddc01"), QStringLiteral("#7dd21f"),
                                  QStringLiteral("#228bf7"), QStringLiteral("#9b0df5"),
                                  QStringLiteral("#ffffff")};
    return list;
}

QColor BoardPalette::colour(int index)
{
    static const std::array<QColor, Size> colours = [] {
        std::array<QColor, Size> c;
        for (int i = 0; i < Size; ++i)
            c[size_t(i)] = QColor(names().at(i));
        return c;
    }();
    // Index 9 gives entry 4, the default.
    return colours[size_t(contains(index) ? index : DefaultIndex)];
}
