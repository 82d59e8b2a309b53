#pragma once
// The contacts feature's settings keys.

#include "platform/SettingsKey.h"

#include <QString>

namespace contactssettings {

using settings::Key;

// The user's consent to read the address book: a desktop gives every program
// of the user its address book, so the page's "Allow Contacts Access" press
// is the consent, kept here. Nothing is read or uploaded before it.
inline const Key<bool> kAccess{QStringLiteral("vantorix.contacts.access"), false};

} // namespace contactssettings
