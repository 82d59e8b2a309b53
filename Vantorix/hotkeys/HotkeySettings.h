#pragma once
// The settings keys and notification names of the global hot keys, with their
// defaults.

#include "platform/NotificationName.h"
#include "platform/SettingsKey.h"

#include <QString>

namespace hotkeysettings {

using settings::Key;
using settings::read;

// The voice shortcuts, as KeyChord text; the fallbacks are the defaults.
inline const Key<QString> dictationHotkey{QStringLiteral("dictationHotkey"), QStringLiteral("Right Ctrl")};
inline const Key<QString> chatHotkey{QStringLiteral("chatHotkey"), QStringLiteral("Right Ctrl+Shift")};
inline const Key<QString> translateHotkey{QStringLiteral("translateHotkey"), QStringLiteral("Right Ctrl+Alt")};

// The older stored form of a voice shortcut, read once and rewritten as the
// key above: a modifier mask and key code of another system's numbering
// (KeyChord::fromLegacy) and whether the modifiers alone are the shortcut.
struct LegacyShortcutKeys {
    Key<qint64> modifiers;
    Key<qint64> keyCode;
    Key<bool> isModifierOnly;
};
inline const LegacyShortcutKeys legacyDictationHotkey{{QStringLiteral("dictationHotkeyModifiers"), 0x1000000},
                                                      {QStringLiteral("dictationHotkeyKeyCode"), 0},
                                                      {QStringLiteral("dictationHotkeyIsModifierOnly"), true}};
inline const LegacyShortcutKeys legacyChatHotkey{{QStringLiteral("chatHotkeyModifiers"), 0x1000200},
                                                 {QStringLiteral("chatHotkeyKeyCode"), 0},
                                                 {QStringLiteral("chatHotkeyIsModifierOnly"), true}};
inline const LegacyShortcutKeys legacyTranslateHotkey{{QStringLiteral("translateHotkeyModifiers"), 0x1000800},
                                                      {QStringLiteral("translateHotkeyKeyCode"), 0},
                                                      {QStringLiteral("translateHotkeyIsModifierOnly"), true}};

// The translate shortcut is in use at all.
inline const Key<bool> translateShortcutEnabled{QStringLiteral("translateShortcutEnabled"), false};
// The language pair of a translate take.
inline const Key<QString> translateShortcutFrom{QStringLiteral("translateShortcutFrom"), QStringLiteral("auto")};
inline const Key<QString> translateShortcutTo{QStringLiteral("translateShortcutTo"), QStringLiteral("en")};

// Names the hot-key manager answers to.
inline const notifications::Name<> kHotkeyManagerSuspend{QStringLiteral("HotkeyManagerSuspend")};
inline const notifications::Name<> kHotkeyManagerResume{QStringLiteral("HotkeyManagerResume")};

} // namespace hotkeysettings
