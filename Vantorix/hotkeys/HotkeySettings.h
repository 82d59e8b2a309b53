#pragma once
// The settings keys and notification names of the global hot keys, with their
// defaults. The three keys of each voice shortcut live with VoiceHotkeyShortcut.

#include "platform/NotificationName.h"
#include "platform/SettingsKey.h"

#include <QString>

namespace hotkeysettings {

using settings::Key;
using settings::read;

// The translate shortcut is in use at all.
inline const Key<bool> translateShortcutEnabled{QStringLiteral("translateShortcutEnabled"), false};
// The language pair of a translate take.
inline const Key<QString> translateShortcutFrom{QStringLiteral("translateShortcutFrom"), QStringLiteral("auto")};
inline const Key<QString> translateShortcutTo{QStringLiteral("translateShortcutTo"), QStringLiteral("en")};

// Posted (no object) when a voice shortcut was saved or the translate
// shortcut was switched on or off.
inline const notifications::Name<> kVoiceHotkeysChanged{QStringLiteral("VoiceHotkeysChanged")};
// Names the hot-key manager answers to.
inline const notifications::Name<> kHotkeyManagerSuspend{QStringLiteral("HotkeyManagerSuspend")};
inline const notifications::Name<> kHotkeyManagerResume{QStringLiteral("HotkeyManagerResume")};

} // namespace hotkeysettings
