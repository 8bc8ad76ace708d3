#pragma once

#include "rooms/ClassRoomBase.h"

// The classroom window of lessons with up to sixteen students (class mode 6).
class ChatRoomSixTeen : public ClassRoomBase
{
    Q_OBJECT

public:
    // dpi: the screen's horizontal resolution, which the lobby measured at start.
    explicit ChatRoomSixTeen(int dpi, QWidget *parent = nullptr);

    // Joins the class's RTC channel as the student with the microphone muted, and sets up the
    // student's own seat and local video.
    void joinChannel();

    // Hands in the out-of-class test: data is the text the test page submitted.
    void submitOutTest(const QString &data);

    int dpi() const { return m_iDpi; }

protected:
    ShareKeyRouter::Room shareKeyRoom() const override { return ShareKeyRouter::Room::Sixteen; }

private:
    int m_iDpi;
};
