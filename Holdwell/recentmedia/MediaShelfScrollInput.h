#pragma once
// One scroll event reduced to what the shelf's gestures read. Distances are
// logical pixels; the sign of deltaX follows the fingers (negative: to the
// left); a negative deltaY scrolls down (the wheel turned towards the user),
// which reveals tiles. X11 reports no phases or momentum: `began`, `ended`,
// `cancelled` and `momentum` stay false for its events.

struct MediaShelfScrollInput {
    double deltaX = 0;
    double deltaY = 0;
    bool precise = false; // a touchpad's smooth scrolling, not wheel steps
    bool momentum = false;
    bool began = false;
    bool ended = false;
    bool cancelled = false;
    double timestamp = 0; // seconds of a monotonic clock
};
