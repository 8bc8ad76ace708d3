#pragma once

#include "rooms/ClassRoomBase.h"

// The classroom window of large classes (class mode 7). It joins its RTC channel itself once the
// room's screen layout is known; the lobby only prepares the student's own seat.
class ChatRoomLarge : public ClassRoomBase
{
    Q_OBJECT

public:
    // dpi: the screen's horizontal resolution, which the lobby measured at start.
    explicit ChatRoomLarge(int dpi, QWidget *parent = nullptr);

    // The student's own seat and local video, with the microphone muted. Joins no channel.
    void initLocalSeat();

    // Hands in the out-of-class test: data is the text the test page submitted.
    void submitOutTest(const QString &data);

    int dpi() const { return m_iDpi; }

protected:
    ShareKeyRouter::Room shareKeyRoom() const override { return ShareKeyRouter::Room::Large; }
    // Asks for the room's screen layout (which then decides the channel), then announces itself.
    void firstClockTick() override;

private:
    int m_iDpi;
};
