#pragma once

#include "rooms/ShareKeyRouter.h"

#include <QString>

#include <optional>

// The room state of a room-info shared object (the page shown: the whiteboard or a courseware
// page, told apart by the room's words), read without widgets. A fetched value has its backslash
// pairs made single before parsing; a live one is parsed as it is.
//
// The document id is handed on as received: it names a folder, and the caller lets it through
// the courseware folder rule (one plain folder name) before it becomes a path.
class RoomInfo
{
public:
    // The whiteboard's key and the word that marks a courseware page, which the room gives for
    // each of its room-info keys.
    struct Words
    {
        QString boardKey;
        QString coursewareWord;
    };

    enum class Page
    {
        // No "currentpage".
        None,
        // "currentpage" equal to the board key.
        Board,
        // "currentpage" containing the courseware word.
        Courseware,
        // Any other "currentpage" (case counts: "Board" is no board).
        Other,
    };

    // Nothing (logged) for a text that is no JSON. A JSON value that is no object gives a room
    // info whose isObject is false and which carries nothing else: a fetched one makes the window
    // ask for the board page.
    static std::optional<RoomInfo> read(const QString &text, ShareKeyRouter::Delivery delivery,
                                        const Words &words);

    bool isObject = false;
    Page page = Page::None;
    // "content" is an object; its members are read only together with a courseware page.
    bool hasContent = false;
    QString docId;
    int pageNum = 0;
    int pageCount = 0;
    int stepNum = 0;
    int stepCount = 0;
    // "rest": false when present but no boolean.
    std::optional<bool> rest;
    // The red/blue score bar and scores ("a:b" texts; the small room reads them).
    std::optional<QString> ratio;
    std::optional<QString> score;
};
