#pragma once
// Whether the desktop session the tray application needs can be reached,
// asked before Qt Gui starts: the X server (Qt Gui ends the process when it
// cannot connect) and the D-Bus session bus (the keyring is on it).

#include <QString>
#include <memory>
#include <optional>

class QSemaphore;

namespace desktopsessionprobe {

// Nothing when the display (DISPLAY) answers; otherwise the one line that says
// why the tray application cannot start.
std::optional<QString> missingDisplay();

// Nothing when the session bus answers; otherwise the one line that says why
// the tray application cannot start. Asked once the application object exists.
std::optional<QString> missingSessionBus();

// Nothing when the session bus answers; otherwise the one line that says why
// a command-line run (a sign-in, a take) cannot use the keyring and how to
// get a bus.
std::optional<QString> missingKeyringBus();

// Qt's own connection to the session bus, made on a thread of the global
// pool while the launch goes on (the single-instance socket):
// missingSessionBus() then finds it made instead of waiting for the bus.
// Made once the application object exists (Qt warns of a connection made
// before it). The connecting is waited for by finish(), or when the object
// goes.
class SessionBusAhead {
public:
    // Not wanted: nothing is started (a headless run needs no bus).
    explicit SessionBusAhead(bool wanted);
    ~SessionBusAhead();
    SessionBusAhead(const SessionBusAhead &) = delete;
    SessionBusAhead &operator=(const SessionBusAhead &) = delete;

    // Returns once the connection is made or has failed.
    void finish();

private:
    // Released once the connection is made (shared with the pool's task).
    std::shared_ptr<QSemaphore> m_made;
};

} // namespace desktopsessionprobe
