#pragma once
// The settings keys of the settings pages, with their defaults: the signed-in
// user's profile as the pages show it (written by the service client when it
// reads the profile; an absent name or photo address removes its key).

#include "platform/SettingsKey.h"

#include <QString>

namespace settingspagessettings {

using settings::Key;

inline const Key<QString> kProfileFirstName{QStringLiteral("vantorix.account.firstName"), QString()};
inline const Key<QString> kProfileLastName{QStringLiteral("vantorix.account.lastName"), QString()};
inline const Key<QString> kProfilePhotoURL{QStringLiteral("vantorix.account.photoURL"), QString()};

} // namespace settingspagessettings
