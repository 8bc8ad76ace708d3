#pragma once

#include "rooms/ClassRoomBase.h"

// The classroom window of one-to-one and one-to-six lessons (class modes 1 and 2).
class ChatRoomSix : public ClassRoomBase
{
    Q_OBJECT

public:
    explicit ChatRoomSix(QWidget *parent = nullptr);

    // Joins the class's RTC channel as the student, with the camera chosen in the settings.
    void joinChannel();

protected:
    void firstClockTick() override;
    // Asks the message server for the room's shared objects.
    virtual void requestShareObjects();
};
