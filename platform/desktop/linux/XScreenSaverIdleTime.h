#pragma once
#include "platform/desktop/IdleTime.h"

#include <QByteArray>
#include <QMutex>
#include <QString>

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
    // Why the idle time is not available, in a few words for the log ("no X11
    // display", "no screen-saver extension on the X11 display :1"); empty when
    // it is.
    QString unavailableReason() const { return m_unavailableReason; }

private:
    mutable QMutex m_mutex;
    void *m_display = nullptr; // Display *
    void *m_info = nullptr; // XScreenSaverInfo *
    QString m_unavailableReason;
};
