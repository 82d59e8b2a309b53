#pragma once
// The names of keys as this desktop writes them, in one place: the key the
// user holds in place of the function key (X11 sees no Fn key) and the
// modifiers of a key shortcut. Every text that names a key (keycaps, hints,
// menus, tooltips, toasts, the log) is built from these.

#include <QString>
#include <initializer_list>

namespace keynames {

// The key that stands for the function key: Right Ctrl (keysym Control_R).
// Every keyboard and every XKB layout has it, and held alone it does nothing;
// Right Alt is AltGr in most layouts, and Menu, Super_R, Pause and Scroll
// Lock are missing on many laptops.
inline constexpr quint32 kFunctionStandInKeysym = 0xffe4;

inline QString functionStandIn()
{
    return QStringLiteral("Right Ctrl");
}
inline QString control()
{
    return QStringLiteral("Ctrl");
}
inline QString alt()
{
    return QStringLiteral("Alt");
}
inline QString shift()
{
    return QStringLiteral("Shift");
}
inline QString super()
{
    return QStringLiteral("Super");
}
inline QString capsLock()
{
    return QStringLiteral("Caps Lock");
}

// "Ctrl+V": key names joined as the desktop's menus write a shortcut.
inline QString chord(std::initializer_list<QString> keys)
{
    QString text;
    for (const QString &key : keys) {
        if (!text.isEmpty())
            text += QLatin1Char('+');
        text += key;
    }
    return text;
}

inline QString enter()
{
    return QStringLiteral("Enter");
}

} // namespace keynames
