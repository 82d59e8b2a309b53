#pragma once
// The settings keys the desktop window reads and writes, with their defaults:
// the developer page switches, the settings pane to open, and the staff
// account's address (empty: nobody is staff).

#include "platform/SettingsKey.h"

#include <QString>

namespace desktopsettings {

using settings::Key;

inline const Key<bool> kShowWorkspaceSwitcher{QStringLiteral("vantorix.dev.showWorkspaceSwitcher"), false};
inline const Key<bool> kShowRecord{QStringLiteral("vantorix.dev.showRecord"), false};
inline const Key<bool> kShowReader{QStringLiteral("vantorix.dev.showReader"), false};
inline const Key<bool> kShowChat{QStringLiteral("vantorix.dev.showChat"), false};
inline const Key<bool> kShowContacts{QStringLiteral("vantorix.dev.showContacts"), false};
inline const Key<bool> kShowLists{QStringLiteral("vantorix.dev.showLists"), false};
inline const Key<QString> kSettingsPane{QStringLiteral("vantorix.settingsPane"), QString()};
inline const Key<QString> kStaffAccountEmail{QStringLiteral("vantorix.staffAccountEmail"), QString()};

} // namespace desktopsettings
