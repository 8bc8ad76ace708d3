#pragma once

#include <QVector>

// The gaps of a line of fixed-size widgets (a layout row or column), fitted into the room the
// widgets leave. Widget sizes never change here; only the gaps do.
class SpacingFit
{
public:
    // Where room that the gaps do not use goes.
    enum class Surplus
    {
        BothEnds, // split between the first and the last gap (the outer margins), the last taking the odd
                  // pixel
        LastEnd   // to the last gap
    };

    // asked: the gaps in line order, the first and last being the outer margins; room: the space
    // the widgets leave for all of them. When the asked gaps fit, the inner ones stay as asked
    // and the ends get the surplus as told; when they do not, every gap shrinks in the same
    // proportion (truncated), and what truncation leaves goes to the ends as told. Negative gaps
    // count as 0; with no room at all every gap is 0.
    static QVector<int> fit(const QVector<int> &asked, int room, Surplus surplus);
};
