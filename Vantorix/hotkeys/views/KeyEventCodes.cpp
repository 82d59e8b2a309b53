#include "hotkeys/views/KeyEventCodes.h"

#include "platform/KeyTable.h"
#include "platform/hotkeys/HotkeyGrabber.h"

namespace keyevents {

std::optional<quint32> keysymForQtKey(int qtKey)
{
    if (const keytable::Row *row = keytable::forQtKey(qtKey))
        return row->keysym;
    return std::nullopt;
}

quint64 eventFlags(Qt::KeyboardModifiers modifiers)
{
    quint64 flags = 0;
    if (modifiers & Qt::ShiftModifier)
        flags |= keyflags::shift;
    if (modifiers & Qt::ControlModifier)
        flags |= keyflags::control;
    if (modifiers & Qt::AltModifier)
        flags |= keyflags::option;
    if (modifiers & Qt::MetaModifier)
        flags |= keyflags::command;
    return flags;
}

bool isModifierKey(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_Menu:
        return true;
    default:
        return false;
    }
}

} // namespace keyevents
