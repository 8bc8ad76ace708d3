/*
 * Turns mouse strokes and received messages into items on cached pages and into pixels of one
 * canvas, which paintEvent copies to the widget. Own strokes are drawn at once as segments, while
 * their points are gathered into chunks that are sent and stored; received items are drawn and
 * stored together. m_canvasMatchesPage tells whether the canvas shows what the stored page would
 * give, which lets a removal repaint just a part of it. Painting on the canvas is done under
 * m_canvasLock; resetCanvas takes that lock itself, so it must be free when resetCanvas is called.
 */
#include "board/BoardView.h"

#include "app/HttpInterFace.h"
#include "app/SocketHandler.h"
#include "board/BoardPageKey.h"
#include "board/BoardPainter.h"
#include "board/BoardPalette.h"
#include "lobby/dialogs/ImageResources.h"
#include "platform/system/LogText.h"

#include <QDebug>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>

#include <optional>

namespace {
const QString ListKind = QStringLiteral("n");
} // namespace

BoardView::BoardView(QWidget *parent)
    : QWidget(parent), m_clearColour(255, 255, 255, 0),
      m_penColour(BoardPalette::names().at(BoardPalette::DefaultIndex)),
      m_penColourIndex(BoardPalette::DefaultIndex), m_palette(BoardPalette::names())
{
    ImageResources::init();
    const QPixmap pen(QStringLiteral(":/Image/sixteen/zb_mouse_pen.png"));
    if (pen.isNull())
        qWarning() << "whiteboard: the pen cursor picture is missing";
    // Hot spot at the picture's centre.
    m_penCursor = pen.isNull() ? QCursor(Qt::CrossCursor) : QCursor(pen);
    m_penQColour = QColor(m_penColour);
    setMouseTracking(true);
    // Page 0 is held from the start, before anything was fetched, which is why switchPage also
    // looks at whether it is empty.
    m_pages.insert(0, BoardPage());
    updateCursor();
}

BoardView::~BoardView() = default;

void BoardView::setDrawEnabled(bool enabled)
{
    m_drawEnabled = enabled;
    // A stroke cut short by losing the pen ends here; its release is no longer ours.
    if (!enabled)
        m_strokeInProgress = false;
    updateCursor();
}

void BoardView::setBoardIndex(int index)
{
    m_boardIndex = index;
}

// The text colours the segments drawn here, the index goes into the messages sent. Nothing checks
// that they agree, so the caller must pass a matching pair.
void BoardView::setPen(const QString &colour, int colourIndex)
{
    m_penColour = colour;
    m_penQColour = QColor(colour);
    m_penColourIndex = colourIndex;
}

// Changes the key and cache page that shownKey gives, but draws nothing; until the canvas is
// redrawn or reset, a removal redraws the whole page.
void BoardView::setBoardMode(const QString &mode)
{
    if (mode != m_boardMode)
        m_canvasMatchesPage = false; // the canvas still shows a page of the last mode
    m_boardMode = mode;
}

BoardPageKey BoardView::shownKey() const
{
    return BoardPageKey::of(m_boardMode, m_currentPage);
}

QString BoardView::currentPageKey() const
{
    return shownKey().key;
}

qint64 BoardView::ownUserId() const
{
    return HttpInterFace::instance()->user_id;
}

void BoardView::resetCanvas()
{
    QMutexLocker locker(&m_canvasLock);
    // A new image starts with undefined pixels, so the fill below is needed after a resize as
    // well. A widget without area gives a null image, hence the isNull tests before painting.
    if (m_canvas.size() != size())
        m_canvas = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    m_canvas.fill(m_clearColour);
}

void BoardView::redrawShownPage()
{
    resetCanvas();
    // Looked up by cache page, which is 0 for both plain board modes whatever m_currentPage is.
    const auto it = m_pages.constFind(shownKey().page);
    if (it != m_pages.constEnd() && !it->isEmpty() && !m_canvas.isNull()) {
        QMutexLocker locker(&m_canvasLock);
        BoardPainter painter(&m_canvas, m_pencilWidth, m_eraserWidth);
        for (const Msg &item : it->items())
            painter.drawItem(item.message());
    }
    m_canvasMatchesPage = true;
    update();
}

// Gives the pixels an item may have touched, rounded outwards. An empty rect means it draws
// nothing; no value means its reach is unknown, and callers must then treat it as touching
// everything. With a pencil of 0.002 on 1000 by 500, the margin is 0.002 * 1000 + 3 = 5 pixels on
// each side.
std::optional<QRect> BoardView::reachOf(const Msg &item) const
{
    const DrawMessage &m = item.message();
    if (!m.isItem())
        return QRect();
    const double w = m_canvas.width();
    const double h = m_canvas.height();
    const QRectF &e = item.extent();
    const bool eraser = m.command == DrawMessage::Command::Trail && m.penType == DrawMessage::PenType::Eraser;
    // The pen is scaled with the board, so it reaches at most half its width times the longer
    // side; the rest is room for antialiasing.
    const double margin = (eraser ? m_eraserWidth : m_pencilWidth) * qMax(w, h) + 3.0;
    QRectF area;
    switch (m.command) {
    case DrawMessage::Command::Trail:
    case DrawMessage::Command::Polygon:
        // A lone point is a dot of the pen's width about it, inside the margin.
        area = QRectF(QPointF(e.left() * w, e.top() * h), QPointF(e.right() * w, e.bottom() * h));
        break;
    case DrawMessage::Command::Ellipse: {
        // Turned about its centre, the ellipse stays inside the circle of its longer radius.
        const QPointF centre(e.center().x() * w, e.center().y() * h);
        // On 1000 by 500, an extent of 0.2 by 0.2 is 200 by 100 pixels, so the radius is 100 and
        // the square 200 by 200 at whatever angle.
        const double radius = qMax(e.width() * w, e.height() * h) / 2.0;
        area = QRectF(centre - QPointF(radius, radius), centre + QPointF(radius, radius));
        break;
    }
    // Text ends here: its size depends on the font, not on the extent alone.
    default:
        return std::nullopt;
    }
    return area.adjusted(-margin, -margin, margin, margin).toAlignedRect();
}

void BoardView::redrawWhereRemoved(const QVector<Msg> &removed)
{
    // Repainting a part is right only if the rest of the canvas already shows the stored page at
    // the present size.
    if (!m_canvasMatchesPage || m_canvas.isNull() || m_canvas.size() != size()) {
        redrawShownPage();
        return;
    }
    QRect area;
    for (const Msg &item : removed) {
        const std::optional<QRect> reach = reachOf(item);
        if (!reach) {
            redrawShownPage();
            return;
        }
        area |= *reach;
    }
    area &= m_canvas.rect();
    // Nothing was removed, or what went lay outside the canvas, so the pixels can stay.
    if (area.isEmpty()) {
        update();
        return;
    }
    const auto it = m_pages.constFind(shownKey().page);
    {
        QMutexLocker locker(&m_canvasLock);
        BoardPainter painter(&m_canvas, m_pencilWidth, m_eraserWidth);
        painter.repaintOnly(area, m_clearColour);
        if (it != m_pages.constEnd()) {
            // The items that stay are drawn again oldest first, so that later strokes and erasers
            // cover earlier ones as before. Items clear of the area are skipped to save work; the
            // clip would cut them off anyway.
            for (const Msg &item : it->items()) {
                const std::optional<QRect> reach = reachOf(item);
                if (!reach || reach->intersects(area))
                    painter.drawItem(item.message());
            }
        }
    }
    update(area);
}

void BoardView::switchPage(int page)
{
    resetCanvas();
    update();
    // Must be set before shownKey is asked, which builds the key from it.
    m_currentPage = page;
    const BoardPageKey shown = shownKey();
    const auto it = m_pages.constFind(shown.page);
    if (shown.courseware) {
        // Page 0 held empty counts as not fetched: the page numbers of courseware start at 1.
        if (it != m_pages.constEnd() && (shown.page != 0 || !it->isEmpty())) {
            redrawShownPage();
        } else {
            // Held empty before the answer comes, so a second switch to this page redraws it
            // instead of asking again, except for page 0. loadPage fills it.
            m_pages.insert(shown.page, BoardPage());
            SocketHandler::instance()->getShareContent(shown.key, ListKind);
        }
    } else if (it != m_pages.constEnd()) {
        redrawShownPage();
    } else {
        SocketHandler::instance()->getShareContent(shown.key, ListKind);
    }
    // Blank, or the page drawn again.
    m_canvasMatchesPage = true;
}

void BoardView::clearCurrentPage()
{
    resetCanvas();
    // The [] creates the page when it is missing, so after a clear it counts as held.
    m_pages[shownKey().page].clear();
    m_canvasMatchesPage = true;
    update();
}

void BoardView::clearAllPages()
{
    resetCanvas();
    m_pages.clear();
    m_canvasMatchesPage = true;
    update();
}

// An empty text drops every page. Any other text leaves the pages alone and blanks the canvas only
// if the shown page has no items; value() looks that up without creating the page.
void BoardView::resetPages(const QString &text)
{
    m_resetText = text;
    if (text.isEmpty()) {
        resetCanvas();
        m_pages.clear();
        m_canvasMatchesPage = true;
    } else if (m_pages.value(shownKey().page).isEmpty()) {
        resetCanvas();
        m_canvasMatchesPage = true;
    }
    update();
}

void BoardView::undoLastStroke(const QString &uid)
{
    QVector<Msg> removed;
    // find() rather than [], so that an undo on a page not held does not create it and stop a
    // later fetch.
    const auto it = m_pages.find(shownKey().page);
    if (it != m_pages.end())
        it->removeLastItemOf(uid, &removed);
    redrawWhereRemoved(removed);
}

// The point is in hundredths of the board, unlike the fractions that strokes use. The newest shape
// there goes, whoever owns it.
void BoardView::removeItemAt(const QString &uid, const QPointF &point)
{
    Q_UNUSED(uid)
    QVector<Msg> removed;
    const auto it = m_pages.find(shownKey().page);
    if (it != m_pages.end())
        it->checkCollide(point, &removed);
    else
        qDebug() << "checkCollide() No";
    redrawWhereRemoved(removed);
}

// Adds a fetched page to what is already held instead of replacing it, so strokes that came in
// while the answer was under way survive. Items are drawn as they are stored, but only when the
// page is the one shown.
void BoardView::loadPage(const QString &key, const QString &data)
{
    QVector<QByteArray> elements;
    if (!BoardPage::readPageText(data.toUtf8(), &elements)) {
        qWarning().noquote() << "whiteboard: page" << LogText::of(key) << "is not a JSON array; ignored";
        return;
    }
    // "board" and "largeboard" are both held as page 0, and the courseware kinds share numbers: a
    // page of either kind is kept under its number, as the server's page keys have it.
    const BoardPageKey shownPage = shownKey();
    int page = 0;
    const bool kept = BoardPageKey::pageOfKey(key, &page);
    if (!kept)
        qWarning().noquote() << "whiteboard: page key" << LogText::of(key)
                             << "names no page; its items are drawn, not kept";
    // A page that names none is drawn on the page shown.
    const bool shown = !kept || page == shownPage.page;
    const int teacher = HttpInterFace::instance()->teacher.user_id;
    // The [] creates the page, so even an empty array leaves it held.
    BoardPage *target = kept ? &m_pages[page] : nullptr;
    // Counts, not a set, because equal messages may rightly occur more than once. If a text is
    // held twice and arrives three times, two are matched and the third is added.
    QHash<QByteArray, int> held = target ? target->messageCounts() : QHash<QByteArray, int>();
    int unreadable = 0;

    QMutexLocker locker(&m_canvasLock);
    std::optional<BoardPainter> painter;
    if (shown && !m_canvas.isNull())
        painter.emplace(&m_canvas, m_pencilWidth, m_eraserWidth);
    QString owner;
    qint64 ownerId = -1;
    for (const QByteArray &text : qAsConst(elements)) {
        const DrawMessage read = DrawMessage::parse(text);
        if (!read.json) {
            ++unreadable;
            continue;
        }
        if (!read.isItem())
            continue;
        // Fetched again (the same page asked for twice, or own and live items that the
        // server kept): match, do not double.
        const auto match = held.find(text);
        if (match != held.end() && match.value() > 0) {
            --match.value();
            continue;
        }
        // One owner text for a run of items of the same sender.
        if (read.userId != ownerId || owner.isNull()) {
            // The teacher's items get a "T" before the number: with teacher 7, sender 7 is stored
            // as "T7" and sender 12 as "12". An undo finds items by this exact text. A teacher id
            // of 0 counts as not known.
            ownerId = read.userId;
            owner = read.userId == teacher && teacher != 0
                        ? QStringLiteral("T") + QString::number(read.userId)
                        : QString::number(read.userId);
        }
        if (painter)
            painter->drawItem(read);
        if (target)
            target->append(Msg::fromMessage(owner, text, read));
    }
    // The painter has to finish with the canvas before the lock is released and others may use it.
    painter.reset();
    locker.unlock();
    if (unreadable > 0)
        qWarning().noquote() << "whiteboard: page" << LogText::of(key) << ":" << unreadable
                             << "element(s) not JSON objects skipped";
    update();
}

void BoardView::applyDrawMessage(const QString &uid, const QString &data)
{
    const QByteArray text = data.toUtf8();
    const DrawMessage read = DrawMessage::parse(text);
    if (!read.json) {
        qWarning().noquote() << "whiteboard: error: a draw update from" << LogText::of(uid)
                             << "is not a JSON object";
        update();
        return;
    }
    // Drawing and storing go together, so m_canvasMatchesPage stays as it was.
    if (read.isItem()) {
        {
            QMutexLocker locker(&m_canvasLock);
            if (!m_canvas.isNull())
                BoardPainter(&m_canvas, m_pencilWidth, m_eraserWidth).drawItem(read);
        }
        m_pages[shownKey().page].append(Msg::fromMessage(uid, text, read));
    } else if (read.draw && read.command == DrawMessage::Command::Undo) {
        undoLastStroke(uid);
    } else if (read.draw && read.command == DrawMessage::Command::Clear) {
        clearCurrentPage();
    }
    update();
}

// Acts on undo and clear alone; an item that comes this way is neither drawn nor stored.
void BoardView::applyDrawCommand(const QString &uid, const QString &data)
{
    const DrawMessage read = DrawMessage::parse(data.toUtf8());
    if (!read.json)
        qWarning().noquote() << "whiteboard: error: a room message from" << LogText::of(uid)
                             << "is not a JSON object";
    else if (read.draw && read.command == DrawMessage::Command::Undo)
        undoLastStroke(uid);
    else if (read.draw && read.command == DrawMessage::Command::Clear)
        clearCurrentPage();
    update();
}

void BoardView::recv_rts_data(const QString &strUid, const QString &strData)
{
    applyDrawMessage(strUid, strData);
    update();
}

void BoardView::queueStrokePoint(const QPointF &point, int phase)
{
    QVector<QPointF> chunk;
    // The points wait in the chunker until add() reports a chunk ready; it is then sent with the
    // phase of the point that completed it.
    if (m_chunker.add(point, phase, &chunk))
        sendStroke(chunk, phase);
}

void BoardView::sendStroke(const QVector<QPointF> &points, int phase)
{
    const QByteArray text = DrawMessage::trailChunk(points, phase, m_penType, m_penColourIndex, m_pencilWidth,
                                                    m_eraserWidth, ownUserId());
    const BoardPageKey shown = shownKey();
    const QString data = QString::fromUtf8(text);
    SocketHandler::instance()->updateShareContent(shown.key, ShareKind::List, data);
    const QString owner = QString::number(ownUserId());
    // Stored with the same bytes that were sent, so that loadPage can match the chunk when the
    // server returns it unchanged. Parsing them again gives the own item the same form as a
    // received one.
    m_pages[shown.page].append(Msg::fromMessage(owner, text, DrawMessage::parse(text)));
    // Stored, but drawn by the mouse as segments rather than as this chunk.
    m_canvasMatchesPage = false;
    qDebug().noquote() << "strUid" << owner << "strData" << data;
}

void BoardView::drawItem(const QString &message)
{
    const DrawMessage read = DrawMessage::parse(message.toUtf8());
    QMutexLocker locker(&m_canvasLock);
    if (!m_canvas.isNull())
        BoardPainter(&m_canvas, m_pencilWidth, m_eraserWidth).drawItem(read);
    m_canvasMatchesPage = false; // drawn, not stored
}

// Needs a board size above zero. mousePressEvent checks that, and the move and release handlers
// come here only while a stroke begun there is in progress.
QPointF BoardView::boardPoint(const QPoint &pixel) const
{
    return QPointF(pixel.x() / m_width, pixel.y() / m_height);
}

void BoardView::mousePressEvent(QMouseEvent *event)
{
    // Before the first resize the board has no size to take fractions of.
    if (event->button() == Qt::LeftButton && m_drawEnabled && m_width > 0 && m_height > 0) {
        m_currentTrail.clear();
        const QPointF p = boardPoint(event->pos());
        m_currentPoint = p;
        m_previousPoint = p;
        m_currentTrail.append(p);
        // Queued but not drawn: segments are drawn from the first move on.
        queueStrokePoint(p, StrokeChunker::First);
        m_strokeInProgress = true;
        emit sigPressed();
    }
    QWidget::mousePressEvent(event);
}

void BoardView::mouseMoveEvent(QMouseEvent *event)
{
    // Mouse tracking is on, so moves arrive with no button held too.
    if (event->buttons() == Qt::NoButton || !m_drawEnabled || !m_strokeInProgress)
        return;
    m_previousPoint = m_currentPoint;
    m_currentPoint = boardPoint(event->pos());
    m_currentTrail.append(m_currentPoint);
    drawSegment();
    queueStrokePoint(m_currentPoint, StrokeChunker::Middle);
}

void BoardView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_strokeInProgress)
        return;
    // Ended before the test below, so that a release without the pen cannot leave the stroke open.
    m_strokeInProgress = false;
    if (!m_drawEnabled)
        return;
    m_currentPoint = boardPoint(event->pos());
    queueStrokePoint(m_currentPoint, StrokeChunker::Last);
}

// Joins the last two mouse points on the canvas right away, without waiting for their chunk. The
// lock is released before the repaint is asked for.
void BoardView::drawSegment()
{
    {
        QMutexLocker locker(&m_canvasLock);
        if (m_canvas.isNull())
            return;
        BoardPainter(&m_canvas, m_pencilWidth, m_eraserWidth)
            .drawSegment(m_previousPoint, m_currentPoint, m_penQColour, m_penType);
        m_canvasMatchesPage = false;
    }
    // Only the segment's own square needs painting again.
    const double pen =
        (m_penType == DrawMessage::PenType::Eraser ? m_eraserWidth : m_pencilWidth) * qMax(m_width, m_height);
    // Normalized because a stroke may run left or up, and the adjustment would otherwise shrink
    // the rect. A pen of 0.004 on 1000 by 500 is 4 pixels, so each side grows by 6.
    const QRectF segment = QRectF(QPointF(m_previousPoint.x() * m_width, m_previousPoint.y() * m_height),
                                  QPointF(m_currentPoint.x() * m_width, m_currentPoint.y() * m_height))
                               .normalized()
                               .adjusted(-pen - 2, -pen - 2, pen + 2, pen + 2);
    update(segment.toAlignedRect());
}

void BoardView::updateCursor()
{
    // The view's own cursor rather than the application's override: nothing is left behind
    // when the pointer leaves, the view is hidden or the window closes.
    setCursor(m_drawEnabled ? m_penCursor : QCursor(Qt::ArrowCursor));
}

void BoardView::enterEvent(QEvent *event)
{
    updateCursor();
    QWidget::enterEvent(event);
}

void BoardView::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
}

void BoardView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    QMutexLocker locker(&m_canvasLock);
    // Source and target are the same rect, as the canvas has the widget's size; only the exposed
    // part is copied.
    if (!m_canvas.isNull())
        painter.drawImage(event->rect(), m_canvas, event->rect());
}

void BoardView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // These sizes turn mouse pixels into fractions, so they must change together with the canvas.
    m_width = width();
    m_height = height();
    // The canvas is rebuilt at the new size with the shown page on it, not left blank.
    redrawShownPage();
}
