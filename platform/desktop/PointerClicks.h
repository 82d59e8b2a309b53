#pragma once
// Synthetic clicks of the pointer's left button where the pointer is, turns
// of its wheel, and what lies under the pointer, so a caller clicks or scrolls
// only in the window it means.
//
// Implementations: memory/MemoryPointerClicks (the simulated desktop),
// linux/XTestPointerClicks (XTest; the top-level client window under the
// pointer by WM_STATE, its process by _NET_WM_PID) and UnavailablePointerClicks
// (no display: nothing is under the pointer and every click fails).

#include <QPoint>
#include <QRect>
#include <optional>

class PointerClicks {
public:
    struct UnderPointer {
        QPoint position; // in the screen's pixels, from the top left
        quint64 window = 0; // the application window under the pointer; 0 for none (the desktop)
        qint64 pid = 0; // its process; 0 when the window names none
        bool buttonHeld = false; // a pointer button is held down (a drag)
        // The window is an overlay over a whole screen (no application window
        // managed by the desktop): whatever it belongs to, it is no text view.
        bool overlay = false;
    };

    virtual ~PointerClicks() = default;
    virtual bool isAvailable() const = 0;
    // The pointer's position and the window under it; none without a display.
    virtual std::optional<UnderPointer> underPointer() const = 0;
    // Presses and releases the left button where the pointer is. False when
    // it could not be sent.
    virtual bool clickLeft() = 0;
    // Moves the pointer to `at` (screen pixels from the top left) and, when
    // no button is held and the application window there is `pid`'s, clicks
    // the left button once; the pointer then goes back where it was. False
    // when nothing was clicked.
    virtual bool clickAt(QPoint at, qint64 pid)
    {
        (void)at;
        (void)pid;
        return false;
    }

    // Turns the wheel `steps` steps where the pointer is, without moving it:
    // positive steps scroll the content on (the text moves up), negative ones
    // back. Only when, right before, mayScroll() holds for what is under the
    // pointer. False when nothing was sent.
    virtual bool scrollWheel(int steps, qint64 pid, const QRect &band)
    {
        (void)steps;
        (void)pid;
        (void)band;
        return false;
    }
    // Whether a wheel may turn there for `pid`: no button held, the pointer
    // inside the band, over a window of that process that is no overlay.
    static bool mayScroll(const UnderPointer &under, qint64 pid, const QRect &band)
    {
        return pid != 0 && under.pid == pid && under.window != 0 && !under.buttonHeld && !under.overlay
            && band.contains(under.position);
    }
};

class UnavailablePointerClicks : public PointerClicks {
public:
    bool isAvailable() const override { return false; }
    std::optional<UnderPointer> underPointer() const override { return std::nullopt; }
    bool clickLeft() override { return false; }
};
