#pragma once
// Key events of the application's own windows as the shortcuts take them: the
// X keysym of a Qt key, from the key table (shifted punctuation counts as its
// unshifted key), and the event flags of Qt's modifiers (Meta is the Super key
// on X11, which stands for command).

#include <QtGlobal>
#include <Qt>
#include <optional>

class QKeyEvent;

namespace keyevents {

std::optional<quint32> keysymForQtKey(int qtKey);
quint64 eventFlags(Qt::KeyboardModifiers modifiers);
// Shift, Control, Alt, Meta, Super and the like: no key-down of their own.
bool isModifierKey(int qtKey);

} // namespace keyevents
