#pragma once
// The settings keys of the settings pages, with their defaults: the signed-in
// user's profile as the pages show it (written by the service client when it
// reads the profile; an absent name or photo address removes its key), the
// pane the page shows, and the developer pane's page switches.

#include "platform/SettingsKey.h"

#include <QString>

namespace settingspagessettings {

using settings::Key;

inline const Key<QString> kProfileFirstName{QStringLiteral("vantorix.account.firstName"), QString()};
inline const Key<QString> kProfileLastName{QStringLiteral("vantorix.account.lastName"), QString()};
inline const Key<QString> kProfilePhotoURL{QStringLiteral("vantorix.account.photoURL"), QString()};

inline const Key<QString> kProfileCachedPhotoURL{QStringLiteral("vantorix.account.cachedPhotoURL"), QString()};

// The raw value of the selected pane; none, or one that is no pane, is the shortcuts pane.
inline const Key<QString> kSettingsPane{QStringLiteral("vantorix.settingsPane"), QString()};

// Pages the sidebar shows only when switched on here (the status menu reads the chat one).
inline const Key<bool> kShowRecord{QStringLiteral("vantorix.dev.showRecord"), false};
inline const Key<bool> kShowContacts{QStringLiteral("vantorix.dev.showContacts"), false};
inline const Key<bool> kShowChat{QStringLiteral("vantorix.dev.showChat"), false};
inline const Key<bool> kShowLists{QStringLiteral("vantorix.dev.showLists"), false};
inline const Key<bool> kShowReader{QStringLiteral("vantorix.dev.showReader"), false};
inline const Key<bool> kShowWorkspaceSwitcher{QStringLiteral("vantorix.dev.showWorkspaceSwitcher"), false};

// The one address that sees the contacts page's switch (empty: nobody).
inline const Key<QString> kStaffAccountEmail{QStringLiteral("vantorix.dev.staffAccountEmail"), QString()};

} // namespace settingspagessettings
