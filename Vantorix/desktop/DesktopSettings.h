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
// The month's words as the service last counted them (the statistics refresh).
inline const Key<qint64> kMonthlyWordsTranscribed{QStringLiteral("monthly_words_transcribed"), 0};
inline const Key<QString> kStaffAccountEmail{QStringLiteral("vantorix.staffAccountEmail"), QString()};

} // namespace desktopsettings
