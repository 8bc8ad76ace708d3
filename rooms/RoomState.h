#pragma once

#include "rooms/RoomInfo.h"
#include "rooms/ShareKeyRouter.h"

#include <QHash>
#include <QObject>
#include <QPair>
#include <QSize>
#include <QString>
#include <QVector>

#include <functional>
#include <sys/types.h>

class BoardTools;
class ClassOverlays;
class RoomPages;

// The room state of a classroom window: the message server's shared objects, asked for once a
// class and changed live by the teacher side, each key routed to its handlers (the boards' pages
// and strokes, the room info with its page, courseware and break, the ranking theme, the star
// counts), and whatever the room adds for its own keys.
class RoomState : public QObject
{
    Q_OBJECT

public:
    RoomState(BoardTools *board, RoomPages *pages, ClassOverlays *overlays);

    // What differs between rooms, given by the room.
    struct Setup
    {
        // How the room tells the keys of shared objects apart.
        ShareKeyRouter::Routes routes;
        // What the first tick asks for, each (key, kind), in this order.
        QVector<QPair<QString, QString>> requests;
        // The words of each room-info key the room reads: its whiteboard's key and the word that
        // marks a courseware page.
        QHash<QString, RoomInfo::Words> roomInfoWords;
        // Whether a live room info follows the teacher's page (else it brings only the break).
        bool livePagesFollow = false;
    };
    void setSetup(Setup setup) { m_setup = std::move(setup); }
    const Setup &setup() const { return m_setup; }

    struct Hooks
    {
        // A shared object's value for one of its targets (uid: the writer of a live change); the
        // room handles its own targets and hands the rest to applyShared (the default).
        std::function<void(ShareKeyRouter::Target, ShareKeyRouter::Delivery, const QString &uid,
                           const QString &key, const QString &text)>
            apply;
        // The room info's members that only some rooms read, between the page and the break.
        std::function<void(const RoomInfo &info)> roomInfoExtras;
        // A fetched room info named a courseware document, which is loading now (default: the board
        // waits for the page's report).
        std::function<void()> coursewareOpened;
        // The mode of the board over the courseware.
        std::function<QString()> coursewareBoardMode;
        // Whether a live room info of that key that shows the whiteboard asks for its strokes.
        std::function<bool(const QString &key)> liveBoardAsksForPage;
        // A live room info turned the courseware to another page of the same document.
        std::function<void()> coursewareTurned;
        // The break a room info of that key brings (default: the pop-up of the board area's size).
        std::function<void(const QString &key, bool rest, ShareKeyRouter::Delivery delivery)> roomRest;
        // A student's star count, the own count, and the award row for the own count.
        std::function<void(uid_t member, int count)> memberStars;
        std::function<void(int count)> ownStars;
        std::function<void(int count)> rewardStrip;
    };
    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }
    const Hooks &hooks() const { return m_hooks; }

    // Asks the message server for the room's shared objects, without waiting for the replies.
    void requestShareObjects();
    // A fetched value and a live change, routed to their targets.
    void receive_share_object_data(const QString &strKey, const QString &strType, const QString &strMes);
    void update_share_object_data(const QString &strUid, const QString &strKey, const QString &strType,
                                  const QString &strMes);
    // The handlers of the shared targets: the boards, the room info, the stars and the theme.
    void applyShared(ShareKeyRouter::Target target, ShareKeyRouter::Delivery delivery, const QString &uid,
                     const QString &key, const QString &text);

    // A fetched room info: the page the teacher shows (with its courseware), the room's own
    // members, then the break. A text that is no JSON does nothing; a JSON value that is no object
    // asks for the whiteboard's page.
    void applyFetchedRoomInfo(const QString &key, const QString &text);
    // A live room info: the break, and, in rooms that follow it, the page; a new document loads,
    // the same one turns to the page and step and puts the activities' pages aside.
    void applyLiveRoomInfo(const QString &key, const QString &text);
    // The board over the courseware on the page shown.
    void turnCoursewareBoard();
    // The whiteboard page: the board shown in the mode of its key, its strokes asked for.
    void showRoomBoard(const QString &boardKey);
    // A "starcount" object: each student's count on the room's tiles and, for the student at this
    // client, on the own tile and in the award row.
    void applyStarCounts(const QString &text);

private:
    std::optional<RoomInfo::Words> wordsFor(const QString &key) const;
    void applyRoomRest(const QString &key, bool rest, ShareKeyRouter::Delivery delivery);

    BoardTools *m_board;
    RoomPages *m_pages;
    ClassOverlays *m_overlays;
    Setup m_setup;
    Hooks m_hooks;
};
