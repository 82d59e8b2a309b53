#pragma once
// Key events of the application's own windows in the stored formats: the
// virtual key code of a Qt key (shifted punctuation counts as its unshifted
// key) and the event flags of Qt's modifiers (Meta is the Super key on X11,
// which stands for command).

#include <QtGlobal>
#include <Qt>
#include <optional>

class QKeyEvent;

namespace keyevents {

std::optional<quint32> keyCodeForQtKey(int qtKey);
quint64 eventFlags(Qt::KeyboardModifiers modifiers);
// Shift, Control, Alt, Meta, Super and the like: no key-down of their own.
bool isModifierKey(int qtKey);

} // namespace keyevents
