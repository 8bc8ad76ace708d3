#pragma once

#include <QString>

// Where a page of the board lives: the shared object that holds it on the message server and
// the number it is cached under. One rule for the key that strokes are sent under and the key
// that a page switch asks for:
//   "ppt" (not large)  page N  ->  "ppt:N",       cached as N
//   "largeppt"         page N  ->  "largeppt:N",  cached as N
//   "largeboard"               ->  "largeboard",  cached as 0
//   anything else (plain board) -> "board",       cached as 0
struct BoardPageKey
{
    QString key;
    int page = 0;
    bool courseware = false;

    static BoardPageKey of(const QString &mode, int page);

    // The cache page that a received page's key names: the number after the one ":" of a
    // courseware key (0 when it is not a number), 0 for a board key. False for a courseware
    // key without exactly one ":", which names no page.
    static bool pageOfKey(const QString &key, int *page);
};
