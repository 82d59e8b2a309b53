#pragma once
#include "platform/desktop/PointerClicks.h"

#include <QByteArray>
#include <QMutex>

struct _XDisplay;

// Clicks through the XTest extension on a connection of its own. The window
// under the pointer is the client window (the one with WM_STATE) below the
// top-level frame the pointer is over; its process is its _NET_WM_PID. Not
// available without a display or without the extension.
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

private:
    // The connection, opened at the first use (under the lock): a program at
    // rest holds no connection it has not used. None when it cannot open.
    _XDisplay *display() const;

    mutable QMutex m_mutex;
    const QByteArray m_displayName;
    mutable bool m_opened = false;
    mutable _XDisplay *m_display = nullptr;
};
