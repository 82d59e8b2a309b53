#pragma once
// The settings keys the desktop window reads and writes, with their defaults:
// the developer page switches, the settings pane to open, and the staff
// account's address (empty: nobody is staff).

#include "platform/SettingsKey.h"
#include "settings/core/SettingsPagesSettings.h"

#include <QString>

namespace desktopsettings {

using settings::Key;

// The developer pane's switches and the pane to open belong to the settings pages.
inline const Key<bool> &kShowWorkspaceSwitcher = settingspagessettings::kShowWorkspaceSwitcher;
inline const Key<bool> &kShowRecord = settingspagessettings::kShowRecord;
inline const Key<bool> &kShowReader = settingspagessettings::kShowReader;
inline const Key<bool> &kShowChat = settingspagessettings::kShowChat;
inline const Key<bool> &kShowContacts = settingspagessettings::kShowContacts;
inline const Key<bool> &kShowLists = settingspagessettings::kShowLists;
inline const Key<QString> &kSettingsPane = settingspagessettings::kSettingsPane;
// The month's words as the service last counted them (the statistics refresh).
inline const Key<qint64> kMonthlyWordsTranscribed{QStringLiteral("monthly_words_transcribed"), 0};
inline const Key<QString> &kStaffAccountEmail = settingspagessettings::kStaffAccountEmail;

} // namespace desktopsettings
