#pragma once
// The settings keys the application shell reads and writes, with their defaults.

#include "platform/SettingsKey.h"
#include "settings/core/SettingsPagesSettings.h"

#include <QString>

namespace shellsettings {

using settings::Key;
using settings::read;
using settings::write;

// Owned by the settings pages.
inline const Key<bool> &showChatHub = settingspagessettings::kShowChat;

} // namespace shellsettings
