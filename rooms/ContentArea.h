#pragma once

// The part of a classroom window that its design is drawn for: the whole available width and a
// height of the design's shape, centred vertically. Children's design sizes are multiplied by
// the two scale factors and truncated toward zero.
struct ContentArea
{
    static constexpr int DesignWidth = 1366;

    int width = 0;
    int height = 0;
    // Space above (and below) the content inside the window.
    int top = 0;
    float scaleX = 0.0F;
    float scaleY = 0.0F;

    // deskWidth x deskHeight is the window; contentHeight the room's fitted height, scaled
    // against designHeight. Negative sizes count as 0.
    static ContentArea fit(int deskWidth, int deskHeight, int contentHeight, int designHeight);

    // A design length scaled across or down, truncated toward zero.
    int x(float design) const { return int(design * scaleX); }
    int y(float design) const { return int(design * scaleY); }
};
