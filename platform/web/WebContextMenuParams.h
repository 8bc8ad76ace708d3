#pragma once

#include <QString>

// What was under the mouse when a page's context menu was asked for.
struct WebContextMenuParams
{
    enum TypeFlag
    {
        None = 0,
        Page = 1,
        Frame = 2,
        Link = 4,
        Media = 8,
        Selection = 16,
        Editable = 32,
    };

    int typeFlags = None;
    QString linkUrl;
    QString selectionText;
};
