#pragma once

// Horizontal resolution of the screen, which the classroom windows scale by.
class ScreenDpi
{
public:
    // Logical dots per inch along the width of the primary screen, logged as "dpiX";
    // 96 when there is no screen.
    static int logScreenDpi();
};
