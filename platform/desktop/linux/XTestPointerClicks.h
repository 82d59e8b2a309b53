#pragma once
#include "platform/desktop/PointerClicks.h"

#include "platform/desktop/linux/XTestConnection.h"

#include <QByteArray>
#include <QMutex>

struct _XDisplay;

// Clicks and wheel steps through the XTest extension on a connection of its
// own. The window under the pointer is the client window (the one with
// WM_STATE) below the top-level frame the pointer is over (as the input
// shapes let events through, so it is where the events go); its process is
// its _NET_WM_PID. A top-level window no window manager took in that covers
// the whole screen is an overlay. Not available without a display or without
// the extension.
class XTestPointerClicks : public PointerClicks {
public:
    // An empty name means $DISPLAY.
    explicit XTestPointerClicks(const QByteArray &displayName = {});
    ~XTestPointerClicks() override;
    XTestPointerClicks(const XTestPointerClicks &) = delete;
    XTestPointerClicks &operator=(const XTestPointerClicks &) = delete;

    // Opens the connection when it has not been opened yet.
    bool isAvailable() const override;
    std::optional<UnderPointer> underPointer() const override;
    bool clickLeft() override;
    bool clickAt(QPoint at, qint64 pid) override;
    bool scrollWheel(int steps, qint64 pid, const QRect &band) override;

private:
    // The connection, opened at the first use (under the lock).
    _XDisplay *display() const { return m_connection.get(); }

    mutable QMutex m_mutex;
    mutable xtestdisplay::Connection m_connection;
};
