#pragma once
// The one table between the stored key codes of shortcuts (virtual key codes
// of the stored format) and X keysyms, looked up in the current layout.
// Modifier keys map to their event flags.

#include <QtGlobal>
#include <optional>

namespace x11keys {

// The unshifted keysym of a stored key code; none for codes without a key here.
std::optional<quint32> keysymForKeyCode(quint32 keyCode);
// The stored key code of a keysym (either case of a letter); none when unknown.
std::optional<quint32> keyCodeForKeysym(quint32 keysym);
// The event flag a modifier keysym sets (keyflags::shift …); 0 for other keys.
quint64 modifierFlagForKeysym(quint32 keysym);

} // namespace x11keys
