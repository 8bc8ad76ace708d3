#pragma once

#include "board/BoardPage.h"
#include "board/DrawMessage.h"
#include "board/StrokeChunker.h"

#include <QCursor>
#include <QImage>
#include <QMap>
#include <QMutex>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

#include <optional>

struct BoardPageKey;
class BoardPainter;

// The shared whiteboard of the classroom windows. It draws the student's own strokes from
// the mouse and sends them to the room in chunks, replays the teacher's and the others'
// items from whole pages and single updates, keeps every page's items so that a page can be
// shown again, undone or erased, and asks the message server for pages it does not hold.
// The view paints only its transparent canvas, so the page below shows through.
// Main thread only; the canvas and the send queue have locks of their own, never held together.
class BoardView : public QWidget
{
    Q_OBJECT
public:
    static constexpr double DefaultPencilWidth = 0.0035;
    static constexpr double DefaultEraserWidth = 0.03;

    explicit BoardView(QWidget *parent = nullptr);
    ~BoardView() override;

    // Drawing with the mouse on or off.
    void setDrawEnabled(bool enabled);
    // Stored only; the windows give their plain board 1.
    void setBoardIndex(int index);
    // The colour of local strokes and the palette index they are sent with.
    void setPen(const QString &colour, int colourIndex);
    // "board", "ppt", "largeboard" or "largeppt": picks the shared object of the shown page.
    void setBoardMode(const QString &mode);
    // Shows a page: replays it from the cache, or asks the message server for it.
    void switchPage(int page);
    // Empties the canvas and the shown page.
    void clearCurrentPage();
    // Empties the canvas and forgets every page.
    void clearAllPages();
    // "" forgets every page; any other text only empties a canvas whose page holds nothing.
    void resetPages(const QString &text);
    // Removes that owner's last stroke from the shown page and redraws it.
    void undoLastStroke(const QString &uid);
    // Removes the newest polygon or ellipse under the point (hundredths of the board) from
    // the shown page and redraws it. The owner is not used.
    void removeItemAt(const QString &uid, const QPointF &point);
    // A whole page that arrived as a shared object: a JSON array of message texts, kept under the
    // page its key names (of whichever board kind). Items already held are matched, not added
    // twice; they are drawn when the page is shown. A courseware key without exactly one ":"
    // names no page: its items are drawn on the page shown and kept nowhere.
    void loadPage(const QString &key, const QString &data);
    // One live message from a shared-object update, from the sender `uid`.
    void applyDrawMessage(const QString &uid, const QString &data);
    // Every room message comes here first; "draw" "undo" and "clear" act on the shown page.
    void applyDrawCommand(const QString &uid, const QString &data);

    // Chunks the local stroke and sends full chunks (phase 2 on a move, 3 on the release).
    void queueStrokePoint(const QPointF &point, int phase);
    // Builds, sends and stores one chunk of the local stroke.
    void sendStroke(const QVector<QPointF> &points, int phase);
    // Draws one message on the canvas without storing it.
    void drawItem(const QString &message);

    bool drawEnabled() const { return m_drawEnabled; }
    int boardIndex() const { return m_boardIndex; }
    QString boardMode() const { return m_boardMode; }
    int currentPage() const { return m_currentPage; }
    QString penColour() const { return m_penColour; }
    int penColourIndex() const { return m_penColourIndex; }
    QString resetText() const { return m_resetText; }
    const QStringList &palette() const { return m_palette; }
    const QMap<int, BoardPage> &pages() const { return m_pages; }
    // The shared object and cache page of the page shown.
    QString currentPageKey() const;
    const QImage &canvas() const { return m_canvas; }

public slots:
    void recv_rts_data(const QString &strUid, const QString &strData);

signals:
    // A left press that starts a local stroke, after its first point has been sent.
    void sigPressed();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    BoardPageKey shownKey() const;
    QPointF boardPoint(const QPoint &pixel) const;
    void resetCanvas();
    // Empties the canvas and draws the shown page's items in order.
    void redrawShownPage();
    // After items left the shown page: draws again only where they lay, from the items that
    // reach there, when the canvas holds exactly the page; otherwise the whole page.
    void redrawWhereRemoved(const QVector<Msg> &removed);
    // The pixels an item can touch, pen and antialiasing included; empty for a message that
    // draws nothing, none when that is not known beforehand (text).
    std::optional<QRect> reachOf(const Msg &item) const;
    void drawSegment();
    void storeLiveItem(const QString &uid, const QByteArray &text, const DrawMessage &read);
    void updateCursor();
    qint64 ownUserId() const;

    QPointF m_previousPoint;
    QPointF m_currentPoint;
    QVector<QPointF> m_currentTrail;
    StrokeChunker m_chunker;
    DrawMessage::PenType m_penType = DrawMessage::PenType::Pencil;
    double m_pencilWidth = DefaultPencilWidth;
    double m_eraserWidth = DefaultEraserWidth;
    QMap<int, BoardPage> m_pages;
    QMutex m_canvasLock;
    QImage m_canvas;
    // The canvas holds the shown page's items drawn in order and nothing else (no strokes
    // drawn by the mouse, no items drawn without being stored, no page of another mode).
    bool m_canvasMatchesPage = true;
    QColor m_clearColour;
    QString m_penColour;
    QColor m_penQColour;
    int m_penColourIndex;
    double m_width = 0.0;
    double m_height = 0.0;
    bool m_drawEnabled = true;
    QStringList m_palette;
    int m_boardIndex = -1;
    QString m_resetText;
    bool m_strokeInProgress = false;
    int m_currentPage = 0;
    QString m_boardMode;
    QCursor m_penCursor;
};
