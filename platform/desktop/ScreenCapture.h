#pragma once
// One frame of the screen and the windows on it, for reading text that the
// accessibility service does not give. Calls block (each bounded by its own
// time-out) and run away from the GUI thread.
//
// Implementations: linux/XcbScreenCapture (its own X connection per call:
// the window manager's client list, and GetImage of the root window) and
// memory/MemoryScreenCapture (tests).

#include <QImage>
#include <QList>
#include <QRectF>
#include <QSize>
#include <QString>

#include <optional>
#include <variant>

// A failure as the capture reports it to the user: a domain, a code and a
// sentence.
struct CaptureError {
    QString domain;
    int code = 0;
    QString description;
    bool operator==(const CaptureError &) const = default;
};

// A window on screen. Frames are in the window system's coordinates (y down
// from the top of the primary screen).
struct ShareableWindow {
    quintptr id = 0;
    std::optional<qint64> pid; // the owning process; none when the window names none
    QString appName; // the owning application's name
    std::optional<QString> title;
    QRectF frame;
    bool operator==(const ShareableWindow &) const = default;
};

struct ShareableContent {
    QList<ShareableWindow> windows; // front to back
    std::optional<QSize> mainDisplay; // in pixels; none when there is no main display
};

class ScreenCapture {
public:
    virtual ~ScreenCapture() = default;
    // The on-screen windows and the main display.
    virtual std::variant<ShareableContent, CaptureError> shareableContent() = 0;
    // One frame of the main display in which only `shown` are drawn (white
    // elsewhere), scaled to `size`.
    virtual std::variant<QImage, CaptureError> captureFrame(const QList<ShareableWindow> &shown, QSize size) = 0;
};

// A run without a display: a screen without windows, and no frame.
class NoScreenCapture : public ScreenCapture {
public:
    std::variant<ShareableContent, CaptureError> shareableContent() override { return ShareableContent{}; }
    std::variant<QImage, CaptureError> captureFrame(const QList<ShareableWindow> &, QSize) override
    {
        return CaptureError{QStringLiteral("Vantorix"), 1, QStringLiteral("There is no display to capture.")};
    }
};
