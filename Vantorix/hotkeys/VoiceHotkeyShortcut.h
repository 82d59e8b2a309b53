#pragma once
// A voice shortcut: the key combination the user holds to start a take. Its
// modifiers use the hot-key mask (command 0x100, shift 0x200, option 0x800,
// control 0x1000) plus 0x1000000 for the function key; keyCode is the
// virtual key code of the stored format (0 for a modifier-only shortcut).
//
// Stored under three keys per target; every reader loads afresh, and a save
// posts "VoiceHotkeysChanged".

#include "hotkeys/VoiceHotkeyTarget.h"

#include <QString>
#include <QStringList>
#include <optional>

class UserDefaults;
class NotificationCenter;

struct VoiceHotkeyShortcut {
    quint32 modifiers = 0;
    quint32 keyCode = 0;
    bool isModifierOnly = false;

    bool operator==(const VoiceHotkeyShortcut &) const = default;

    static constexpr quint32 kCommand = 0x100;
    static constexpr quint32 kShift = 0x200;
    static constexpr quint32 kOption = 0x800;
    static constexpr quint32 kControl = 0x1000;
    static constexpr quint32 kFunction = 0x1000000;

    struct StorageKeys {
        QString modifiers;
        QString keyCode;
        QString isModifierOnly;
    };
    static StorageKeys storageKeys(VoiceHotkeyTarget target);
    // Fn, Fn and shift, Fn and option; each modifier-only with key code 0.
    static VoiceHotkeyShortcut defaultShortcut(VoiceHotkeyTarget target);

    // Each field by itself: a missing or unreadable value gives that field's default.
    static VoiceHotkeyShortcut load(VoiceHotkeyTarget target, UserDefaults &defaults);
    // Writes the three keys, then posts "VoiceHotkeysChanged" once.
    void save(VoiceHotkeyTarget target, UserDefaults &defaults, NotificationCenter &notifications) const;

    // Event flags (command 0x100000, shift 0x20000, option 0x80000, control
    // 0x40000, function 0x800000) to the mask; every other flag is dropped.
    static quint32 carbonModifiers(quint64 flags);
    // The same without the function key.
    static quint32 carbonKeyModifiers(quint64 flags);
    // The keys' names as the desktop writes them, for the bits set: the
    // function key's stand-in ("Right Ctrl"), "Ctrl", "Alt", "Shift", "Super"
    // (command), in this order. Every text that names a shortcut uses them.
    static QStringList modifierSymbols(quint32 modifiers);
    static std::optional<QString> keyName(quint32 keyCode);

    // "Right Ctrl+Shift", "Ctrl+Alt+V"; "Set Shortcut" when empty.
    QString displayString() const;
    // One keycap per key: {"Right Ctrl", "Shift"}.
    QStringList keycapLabels() const;
};
