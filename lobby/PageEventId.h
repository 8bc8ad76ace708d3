#pragma once

// The "event_id" of the JSON that the lobby page sends to the client, and of the JSON that the
// client hands back to the page in its calls on window.clientEventMap.
enum class PageEventId : int
{
    // Page to client.
    Login = 1000,
    OpenDeviceTest = 1001,
    EnterRoom = 1002,
    Logout = 1004,
    PlayBack = 1010,
    Ignored1011 = 1011,
    TestSubmitted = 1012,
    ClearCache = 1020,
    EyeShield = 1021,
    Log = 10000,
    // Client to page.
    UseAnimation = 1009,
    ClassOver = 2001,
};
