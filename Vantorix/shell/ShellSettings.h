#pragma once
// The settings keys the application shell reads and writes, with their defaults.

#include "platform/SettingsKey.h"

#include <QString>

namespace shellsettings {

using settings::Key;
using settings::read;
using settings::write;

inline const Key<bool> showChatHub{QStringLiteral("vantorix.dev.showChat"), false};
inline const Key<QString> settingsPane{QStringLiteral("vantorix.settingsPane"), QString()};

} // namespace shellsettings
