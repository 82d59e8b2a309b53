#pragma once
// The desktop session's announcements that say whether the user can be at
// the computer: sleep and wake, the screen locked and unlocked, the session
// switched away and back. The logic connects to the signals; a test emits them.
//
// Implementation: linux/DBusSessionEvents (logind's PrepareForSleep and the
// session's Lock, Unlock and Active; the screen saver's ActiveChanged). The
// display's power saving announces nothing on Linux, so there is no event for
// the screens going dark.

#include <QObject>

class SessionEvents : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    void willSleep();
    void didWake();
    void screenLocked();
    void screenUnlocked();
    // Another session took the seat (a user switch), and this one came back.
    void sessionResignedActive();
    void sessionBecameActive();
};
