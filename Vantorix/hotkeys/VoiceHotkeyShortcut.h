#pragma once
// A voice shortcut: the key combination the user holds to start a take. Its
// modifiers are KeyChord's bits (keymods: super, shift, alt, control, and the
// function key, which Right Ctrl stands for); keysym is the key's X keysym (0
// for a modifier-only shortcut).
//
// Stored as KeyChord text under one key per target (hotkeysettings:
// "dictationHotkey" …): "Right Ctrl", "Shift+Super+d". The older form (three
// keys per target, another system's modifier mask and key code) is read once
// and rewritten by upgradeStoredForm(); VoiceHotkeyStore follows the changes.

#include "hotkeys/VoiceHotkeyTarget.h"

#include "platform/KeyChord.h"
#include "platform/SettingsKey.h"

#include <QString>
#include <QStringList>
#include <optional>

class UserDefaults;

struct VoiceHotkeyShortcut {
    quint32 modifiers = 0;
    quint32 keysym = 0;
    bool isModifierOnly = false;

    bool operator==(const VoiceHotkeyShortcut &) const = default;

    // The target's settings key (its fallback is the default shortcut's text).
    static const settings::Key<QString> &storageKey(VoiceHotkeyTarget target);
    // Right Ctrl, Right Ctrl and Shift, Right Ctrl and Alt; each modifier-only.
    static VoiceHotkeyShortcut defaultShortcut(VoiceHotkeyTarget target);

    // The stored shortcut; text that names no known key gives the default. A
    // target still in the older form reads as that form says (nothing written).
    static VoiceHotkeyShortcut load(VoiceHotkeyTarget target, const UserDefaults &defaults);
    // Rewrites every target still stored in the older form as text and
    // removes the older keys: a missing or unreadable field of it counts as
    // that field's default, as the older form was read. A key code of no key
    // here is left as stored (and logged). True when anything was rewritten.
    static bool upgradeStoredForm(UserDefaults &defaults);
    // Writes the target's key.
    void save(VoiceHotkeyTarget target, UserDefaults &defaults) const;

    KeyChord chord() const { return {modifiers, isModifierOnly ? 0 : keysym}; }
    static VoiceHotkeyShortcut fromChord(const KeyChord &chord)
    {
        return {chord.modifiers, chord.keysym, chord.keysym == 0};
    }

    // Event flags (command 0x100000, shift 0x20000, option 0x80000, control
    // 0x40000, function 0x800000) to the chord's bits; every other flag is dropped.
    static quint32 modifiersOf(quint64 flags);
    // The same without the function key.
    static quint32 keyModifiersOf(quint64 flags);
    // The keys' names as the desktop writes them, for the bits set: the
    // function key's stand-in ("Right Ctrl"), "Ctrl", "Alt", "Shift", "Super",
    // in this order. Every text that names a shortcut uses them.
    static QStringList modifierSymbols(quint32 modifiers);
    // "V", "Esc"; none for a keysym the key table lacks.
    static std::optional<QString> keyName(quint32 keysym);

    // "Right Ctrl+Shift", "Ctrl+Alt+V"; "Set Shortcut" when empty.
    QString displayString() const;
    // One keycap per key: {"Right Ctrl", "Shift"}.
    QStringList keycapLabels() const;
};
