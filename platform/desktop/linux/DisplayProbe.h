#pragma once
// Whether the X server the tray application would use can be reached, asked
// before Qt Gui starts (which ends the process when it cannot connect).

#include <QString>
#include <optional>

namespace displayprobe {

// Nothing when the display (DISPLAY) answers; otherwise the one line that says
// why the tray application cannot start.
std::optional<QString> missingDisplay();

} // namespace displayprobe
