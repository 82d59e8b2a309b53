#pragma once
// A key combination as the program stores it: the modifier keys' names and
// the key's X keysym name, joined by "+": "Shift+Super+v", "Ctrl+Alt+F5".
// Without a key it is the modifiers alone ("Right Ctrl+Shift"). The names are
// the desktop's own (keynames): "Right Ctrl" (the key that stands for the
// function key), "Ctrl", "Alt", "Shift", "Super", written in this order; X
// names no keysym with a "+" ("plus"), so the text splits without doubt.
//
// The older stored form, a modifier mask of another system's numbering and a
// key code of its keyboard, is read by fromLegacy() only, to be rewritten.

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>

namespace keymods {
// The modifiers of a chord (a set of bits; the values of the older stored form).
inline constexpr quint32 super = 0x100;
inline constexpr quint32 shift = 0x200;
inline constexpr quint32 alt = 0x800;
inline constexpr quint32 control = 0x1000;
// The function key, which X11 lacks: the stand-in key (Right Ctrl) holds it.
inline constexpr quint32 function = 0x1000000;
inline constexpr quint32 all = super | shift | alt | control | function;
} // namespace keymods

struct KeyChord {
    quint32 modifiers = 0;
    quint32 keysym = 0; // 0: the modifiers alone

    bool operator==(const KeyChord &) const = default;

    // "Shift+Super+v"; "" for no modifier and no key.
    QString text() const;
    // Parsed from text(); none for a name this program does not know, a
    // modifier after the key, or a key of no row of the key table.
    static std::optional<KeyChord> fromText(const QString &text);
    // The older form: modifier bits and a key code of the key table's
    // legacy column (ignored when modifierOnly). None for a code of no row.
    static std::optional<KeyChord> fromLegacy(quint32 modifiers, quint32 keyCode, bool modifierOnly);

    // The modifiers' names as the desktop writes them, in the stored order.
    static QStringList modifierNames(quint32 modifiers);
};
