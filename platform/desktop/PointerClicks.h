#pragma once
// Synthetic clicks of the pointer's left button where the pointer is, and
// what lies under the pointer, so a caller clicks only into the window it
// means.
//
// Implementations: memory/MemoryPointerClicks (the simulated desktop),
// linux/XTestPointerClicks (XTest; the top-level client window under the
// pointer by WM_STATE, its process by _NET_WM_PID) and UnavailablePointerClicks
// (no display: nothing is under the pointer and every click fails).

#include <QPoint>
#include <optional>

class PointerClicks {
public:
    struct UnderPointer {
        QPoint position; // in the screen's pixels, from the top left
        quint64 window = 0; // the application window under the pointer; 0 for none (the desktop)
        qint64 pid = 0; // its process; 0 when the window names none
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
};

class UnavailablePointerClicks : public PointerClicks {
public:
    bool isAvailable() const override { return false; }
    std::optional<UnderPointer> underPointer() const override { return std::nullopt; }
    bool clickLeft() override { return false; }
};
