/*
 * Brings a class's shared objects, each a text under a key, to the boards, the courseware player
 * and the overlays. Fetched values and live changes enter through separate slots, are routed by
 * key to targets, and are then handled by the room's apply hook or by applyShared. Room info has a
 * fetched and a live path, both working on the courseware position that RoomPages holds: its docId
 * decides whether a live message loads a document or just turns the slide. Hooks let a room
 * replace or extend single steps.
 */
#include "rooms/RoomState.h"

#include "app/SocketHandler.h"
#include "board/BoardView.h"
#include "platform/system/LogText.h"
#include "rooms/BoardTools.h"
#include "rooms/ClassOverlays.h"
#include "rooms/RoomIds.h"
#include "rooms/RoomPages.h"
#include "rooms/ShareObjectReader.h"

#include <QtDebug>

RoomState::RoomState(BoardTools *board, RoomPages *pages, ClassOverlays *overlays)
    : m_board(board), m_pages(pages), m_overlays(overlays)
{
}

void RoomState::requestShareObjects()
{
    SocketHandler *socket = SocketHandler::instance();
    // qAsConst keeps the range loop from detaching the shared container.
    for (const auto &request : qAsConst(m_setup.requests))
        socket->getShareContent(request.first, request.second);
}

void RoomState::receive_share_object_data(const QString &strKey, const QString &, const QString &strData)
{
    // One key may lead to several targets, and each gets the same text; without a route nothing
    // happens. The apply hook, when set, stands in for applyShared for every target. Fetched
    // content has no sender to pass on.
    const QVector<ShareKeyRouter::Target> targets = ShareKeyRouter::route(m_setup.routes.fetched, strKey);
    for (const ShareKeyRouter::Target target : targets) {
        if (m_hooks.apply)
            m_hooks.apply(target, ShareKeyRouter::Delivery::Fetched, QString(), strKey, strData);
        else
            applyShared(target, ShareKeyRouter::Delivery::Fetched, QString(), strKey, strData);
    }
}

void RoomState::update_share_object_data(const QString &strUid, const QString &strKey, const QString &,
                                         const QString &strMes)
{
    // Live changes have a route table of their own, so a key can be handled in one delivery and
    // ignored in the other.
    const QVector<ShareKeyRouter::Target> targets = ShareKeyRouter::route(m_setup.routes.live, strKey);
    for (const ShareKeyRouter::Target target : targets) {
        if (m_hooks.apply)
            m_hooks.apply(target, ShareKeyRouter::Delivery::Live, strUid, strKey, strMes);
        else
            applyShared(target, ShareKeyRouter::Delivery::Live, strUid, strKey, strMes);
    }
}

void RoomState::applyShared(ShareKeyRouter::Target target, ShareKeyRouter::Delivery delivery,
                            const QString &uid, const QString &key, const QString &text)
{
    const bool fetched = delivery == ShareKeyRouter::Delivery::Fetched;
    switch (target) {
    case ShareKeyRouter::Target::CoursewareBoard:
    case ShareKeyRouter::Target::PlainBoard: {
        BoardArea *area = m_board->boardArea();
        if (!area)
            return;
        BoardView *board =
            target == ShareKeyRouter::Target::CoursewareBoard ? area->overlayBoard() : area->board();
        // A fetched text is loaded as the page named by the key; a live one is applied as a
        // drawing message of uid, and its key goes no further than the routing.
        if (fetched)
            board->loadPage(key, text);
        else
            board->applyDrawMessage(uid, text);
        return;
    }
    case ShareKeyRouter::Target::RoomInfo:
        if (fetched)
            applyFetchedRoomInfo(key, text);
        else
            applyLiveRoomInfo(key, text);
        return;
    case ShareKeyRouter::Target::Stars:
        applyStarCounts(text);
        return;
    case ShareKeyRouter::Target::Theme:
        // Written through the reference the overlays return; a text that gives no theme leaves the
        // earlier one in place.
        if (const std::optional<int> theme = ShareObjectReader::theme(text))
            m_overlays->rankingTheme() = *theme;
        return;
    default:
        qDebug().noquote() << "shared object" << LogText::of(key) << "has no handler in this room";
        return;
    }
}

std::optional<RoomInfo::Words> RoomState::wordsFor(const QString &key) const
{
    // A key without an entry stops both room-info paths before the text is parsed.
    const auto found = m_setup.roomInfoWords.constFind(key);
    if (found == m_setup.roomInfoWords.constEnd())
        return std::nullopt;
    return *found;
}

void RoomState::applyFetchedRoomInfo(const QString &key, const QString &text)
{
    qDebug().noquote() << "classroominfo MSG" << LogText::of(text);
    const std::optional<RoomInfo::Words> words = wordsFor(key);
    if (!words)
        return;
    const std::optional<RoomInfo> info = RoomInfo::read(text, ShareKeyRouter::Delivery::Fetched, *words);
    if (!info)
        return;
    // Without an object there is no page to follow, so the plain board's content is requested, and
    // the extras hook and rest state are skipped.
    if (!info->isObject) {
        SocketHandler::instance()->getShareContent(words->boardKey, QStringLiteral("n"));
        return;
    }
    if (info->page == RoomInfo::Page::Board) {
        showRoomBoard(words->boardKey);
    } else if (info->page == RoomInfo::Page::Courseware) {
        m_board->switchBoardPage(true);
        if (BoardArea *area = m_board->boardArea())
            area->overlayBoard()->setBoardMode(words->coursewareWord);
        if (info->hasContent) {
            // Page number and count are stored before the load, because the player's loaded report
            // makes RoomPages jump to whatever the position holds then. The step values stay as
            // they were. docId is stored after a successful load, as the live path compares
            // against it.
            RoomPages::Position &position = m_pages->courseware();
            position.pageNum = info->pageNum;
            position.pageCount = info->pageCount;
            if (m_pages->loadCourseware(info->docId)) {
                position.docId = info->docId;
                if (m_hooks.coursewareOpened)
                    m_hooks.coursewareOpened();
            } else {
                // No player will report itself loaded: the board turns to the page now, so that
                // the teacher's strokes there still show.
                turnCoursewareBoard();
            }
        }
    }
    // Also reached when the page is neither board nor courseware, so extras and rest apply
    // whatever page was named.
    if (m_hooks.roomInfoExtras)
        m_hooks.roomInfoExtras(*info);
    if (info->rest)
        applyRoomRest(key, *info->rest, ShareKeyRouter::Delivery::Fetched);
}

void RoomState::applyLiveRoomInfo(const QString &key, const QString &text)
{
    if (m_setup.livePagesFollow)
        qDebug().noquote() << "classroominfo strMes:" << LogText::of(text);
    const std::optional<RoomInfo::Words> words = wordsFor(key);
    if (!words)
        return;
    const std::optional<RoomInfo> info = RoomInfo::read(text, ShareKeyRouter::Delivery::Live, *words);
    // In a room that does not follow live pages, a live message can change the rest state and
    // nothing else.
    if (!m_setup.livePagesFollow) {
        if (info && info->rest)
            applyRoomRest(key, *info->rest, ShareKeyRouter::Delivery::Live);
        return;
    }
    if (!info || !info->isObject)
        return;
    // Rest is applied before the page handling, since the branches below return early.
    if (info->rest)
        applyRoomRest(key, *info->rest, ShareKeyRouter::Delivery::Live);
    BoardArea *area = m_board->boardArea();
    if (info->page == RoomInfo::Page::Board) {
        m_board->switchBoardPage(false);
        if (area) {
            area->showBoardPage();
            area->board()->setBoardMode(words->boardKey);
        }
        // Without the hook the content is requested; a hook returning false turns the board but
        // skips the request.
        if (!m_hooks.liveBoardAsksForPage || m_hooks.liveBoardAsksForPage(key))
            SocketHandler::instance()->getShareContent(words->boardKey, QStringLiteral("n"));
        return;
    }
    if (info->page != RoomInfo::Page::Courseware)
        return;
    m_board->switchBoardPage(true);
    if (area)
        area->overlayBoard()->setBoardMode(words->coursewareWord);
    if (!info->hasContent)
        return;
    RoomPages::Position &position = m_pages->courseware();
    // Compared before the position is updated. With document "a" at page 3, a message for "a" at
    // page 5 gives false: the position becomes 5, and player and overlay board both turn to 5. A
    // message for "b" gives true and takes the loading branch.
    const bool changed = info->docId != position.docId;
    qDebug().noquote() << "strDocId" << LogText::of(info->docId);
    position.pageNum = info->pageNum;
    position.pageCount = info->pageCount;
    position.stepNum = info->stepNum;
    position.stepCount = info->stepCount;
    // A document that fails to load leaves docId as it was, so the next message naming it counts
    // as changed again and the load is retried.
    if (changed) {
        // The page reports itself loaded and then turns to the teacher's slide; without a player
        // the board turns at once.
        if (m_pages->loadCourseware(info->docId))
            position.docId = info->docId;
        else
            turnCoursewareBoard();
        return;
    }
    // The jump reads the position, so it must follow the assignments above.
    m_pages->jumpCoursewareSlide();
    m_pages->hidePagesForCourseware();
    if (m_hooks.coursewareTurned)
        m_hooks.coursewareTurned();
    if (area) {
        area->overlayBoard()->setBoardMode(words->coursewareWord);
        // Keeps the drawing board on the same page number as the player.
        area->overlayBoard()->switchPage(position.pageNum);
    }
}

void RoomState::applyRoomRest(const QString &key, bool rest, ShareKeyRouter::Delivery delivery)
{
    // The hook replaces the default display entirely; without it the overlays get the whole board
    // area as their rectangle.
    if (m_hooks.roomRest) {
        m_hooks.roomRest(key, rest, delivery);
        return;
    }
    m_overlays->applyRest(rest, true, nullptr, QRect(QPoint(0, 0), m_board->areaSize()));
}

void RoomState::turnCoursewareBoard()
{
    BoardArea *area = m_board->boardArea();
    if (!area)
        return;
    // Turns the board, not the player, and reads pageNum from the position, so callers store the
    // page first. The mode comes from the hook rather than from the message's words.
    area->overlayBoard()->setBoardMode(m_hooks.coursewareBoardMode ? m_hooks.coursewareBoardMode()
                                                                   : QString());
    area->overlayBoard()->switchPage(m_pages->courseware().pageNum);
}

void RoomState::showRoomBoard(const QString &boardKey)
{
    if (BoardArea *area = m_board->boardArea()) {
        area->showBoardPage();
        // Set before the request below, so the board is already in this key's mode when the
        // content comes back.
        area->board()->setBoardMode(boardKey);
    }
    SocketHandler::instance()->getShareContent(boardKey, QStringLiteral("n"));
}

void RoomState::applyStarCounts(const QString &text)
{
    const QVector<ShareObjectReader::CountEntry> entries = ShareObjectReader::countObject(text);
    // The own entry goes to memberStars as well as to the two own hooks: an own count of 4 calls
    // memberStars(id, 4), ownStars(4) and rewardStrip(4), as far as they are set. A member absent
    // from the text gets no call, not a count of 0.
    for (const ShareObjectReader::CountEntry &entry : entries) {
        if (m_hooks.memberStars)
            m_hooks.memberStars(entry.id, entry.count);
        if (RoomIds::isOwn(entry.id)) {
            if (m_hooks.ownStars)
                m_hooks.ownStars(entry.count);
            if (m_hooks.rewardStrip)
                m_hooks.rewardStrip(entry.count);
        }
    }
}
