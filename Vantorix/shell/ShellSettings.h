#pragma once
// The settings keys the application shell reads and writes, with their defaults.

#include "desktop/DesktopSettings.h"
#include "platform/SettingsKey.h"

#include <QString>

namespace shellsettings {

using settings::Key;
using settings::read;
using settings::write;

// Owned by the desktop window, which reads them too.
inline const Key<bool> &showChatHub = desktopsettings::kShowChat;
inline const Key<QString> &settingsPane = desktopsettings::kSettingsPane;

} // namespace shellsettings
