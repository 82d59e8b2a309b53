#pragma once
#include "platform/desktop/IdleTime.h"

#include <QByteArray>
#include <QMutex>

// The idle time the X server keeps for its screen saver (MIT-SCREEN-SAVER),
// over a connection of its own. Not available without a display or without
// the extension.
class XScreenSaverIdleTime : public IdleTime {
public:
    // An empty name means $DISPLAY.
    explicit XScreenSaverIdleTime(const QByteArray &displayName = {});
    ~XScreenSaverIdleTime() override;
    XScreenSaverIdleTime(const XScreenSaverIdleTime &) = delete;
    XScreenSaverIdleTime &operator=(const XScreenSaverIdleTime &) = delete;

    bool isAvailable() const override;
    std::optional<double> secondsSinceInput() const override;

private:
    mutable QMutex m_mutex;
    void *m_display = nullptr; // Display *
    void *m_info = nullptr; // XScreenSaverInfo *
};
