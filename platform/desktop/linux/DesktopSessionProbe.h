#pragma once
// Whether the desktop session the tray application needs can be reached,
// asked before Qt Gui starts: the X server (Qt Gui ends the process when it
// cannot connect) and the D-Bus session bus (the keyring is on it).

#include <QString>
#include <optional>

namespace desktopsessionprobe {

// Nothing when the display (DISPLAY) answers; otherwise the one line that says
// why the tray application cannot start.
std::optional<QString> missingDisplay();

// Nothing when the session bus answers; otherwise the one line that says why
// the tray application cannot start. Asked once the application object exists.
std::optional<QString> missingSessionBus();

} // namespace desktopsessionprobe
