#pragma once

#include "rooms/RoomDispatch.h"
#include "rooms/small/SmallRoomMetrics.h"

#include <QObject>
#include <QString>

class QLabel;
class QWidget;
class RoomInfo;

// The small room's team score panel under the pen box: the red and blue parts of the bar with
// their scores, as the teacher's "pk" messages and the room info's "ratio" and "score" give them.
class TeamScoreBar : public QObject
{
    Q_OBJECT

public:
    // The panel on the window, placed by the room's layout.
    TeamScoreBar(const SmallRoomMetrics &metrics, QWidget *window);

    QLabel *panel() const { return m_pPkPanel; }
    // "pk": the bar's "ratio" and the "score".
    RoomDispatch::Domain pkRow();
    // The widths of the red and blue parts, each rounded at its outer end and, at the bar's full
    // width, at both; the red and blue scores.
    void setPartWidths(int redWidth, int blueWidth);
    void setScore(const QString &red, const QString &blue);
    // The room info's "ratio" (the bar) and "score" (the labels).
    void applyRoomInfo(const RoomInfo &info);
    // Both parts and scores as a fresh window has them.
    void reset();

    QWidget *&redPart() { return m_pRedPart; }
    QWidget *&bluePart() { return m_pBluePart; }
    QLabel *&redScore() { return m_pRedScoreLabel; }
    QLabel *&blueScore() { return m_pBlueScoreLabel; }

private:
    void onPk(const RoomMessage &message);

    int m_iBarWidth;
    QLabel *m_pPkPanel = nullptr;
    QWidget *m_pPkBar = nullptr;
    QWidget *m_pRedPart = nullptr;
    QWidget *m_pBluePart = nullptr;
    QLabel *m_pRedScoreLabel = nullptr;
    QLabel *m_pBlueScoreLabel = nullptr;
    QLabel *m_pRedIcon = nullptr;
    QLabel *m_pBlueIcon = nullptr;
};
