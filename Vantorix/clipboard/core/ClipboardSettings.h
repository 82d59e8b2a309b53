#pragma once
// The settings keys of the clipboard history, its panels and its hot key,
// with their defaults. AppSettings publishes them as properties.

#include "platform/SettingsKey.h"

#include <QString>

namespace clipboardsettings {

using settings::Key;

inline const Key<bool> kHistoryEnabled{QStringLiteral("clipboardHistoryEnabled"), false};
// The panel's hot key, as KeyChord text.
inline const Key<QString> kHotkey{QStringLiteral("clipboardHotkey"), QStringLiteral("Shift+Super+v")};
// Its older form, read once and rewritten as kHotkey: a modifier mask and key
// code of another system's numbering (KeyChord::fromLegacy).
inline const Key<qint64> kLegacyHotkeyModifiers{QStringLiteral("clipboardHotkeyModifiers"), 768};
inline const Key<qint64> kLegacyHotkeyKeyCode{QStringLiteral("clipboardHotkeyKeyCode"), 9};
inline const Key<qint64> kMaxHistoryItems{QStringLiteral("clipboardMaxHistoryItems"), 100};
inline const Key<bool> kClearHistoryOnQuit{QStringLiteral("clipboardClearHistoryOnQuit"), false};
// Paste the item picked in the panel.
inline const Key<bool> kAutoPaste{QStringLiteral("clipboardAutoPaste"), true};
inline const Key<bool> kShowMediaBar{QStringLiteral("clipboardShowMediaBar"), false};
inline const Key<bool> kDismissRecentOnPaste{QStringLiteral("clipboardDismissRecentOnPaste"), true};
// The id the Ask-AI questions carry, made once; apart from the device id of
// the rest of the program.
inline const Key<QString> kAskAIDeviceID{QStringLiteral("VantorixClipboardDeviceID"), QString()};

} // namespace clipboardsettings
