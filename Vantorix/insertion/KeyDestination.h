#pragma once
// Where the keys of an insertion may go when the window in front shows no
// field that can be read (off the accessibility bus, a terminal, no focused
// element, or a surface the application draws itself).
//
// Keys are typed only into a window known to hold a text input: its class is
// a terminal's or a keyboard editor's, its focused element is a terminal's
// screen, or the user typed text into it since it came to the front. A click
// is no evidence of an input: a viewer's page, a dialog's message and a
// player's picture take clicks too, and there the letters and the space are
// commands (a zoom, the default button). A window that may hold an input
// nobody typed into gets its paste key alone, and counts as pasted only when
// it asks for the clipboard's text; a focused control (a button, a list) and
// no window at all get no key: the text stays on the clipboard.

#include "platform/FrontmostApplication.h"
#include "platform/desktop/Accessibility.h"

#include <optional>

class KeyDestination {
public:
    enum class Keys {
        // The text typed as keys (after the window's paste key, where it has one).
        Typed,
        // The window's paste key only, confirmed by its request for the text.
        PasteKeyOnly,
        // No key at all.
        None,
    };

    // What the window in front gets. `terminalRole`: its focused element is a
    // terminal's screen; `typedInto`: the user typed text there since it came
    // to the front (or this program's text landed there); `controlFocused`:
    // its focused element is a control.
    static Keys keysFor(const std::optional<RunningApplication> &front, bool terminalRole, bool typedInto,
                        bool controlFocused);
    // Whether it takes typed keys as a text input of its own.
    static bool takesTypedText(const RunningApplication &front, bool terminalRole, bool typedInto);

    // An editable text field whose text can be read.
    static bool isTextInput(const ElementState &state);
    // A terminal's screen (VTE's): not a field, but it takes typed keys.
    static bool isTerminalElement(const ElementState &state);
    // An editor or terminal known by its class whose focused element is
    // something else than a text field (a panel): it takes typed keys.
    static bool takesTypedTextByClass(const RunningApplication &front, const ElementState &state);
    // A focused element that is a control (a button, a list, a menu …): the
    // window holds no text input while nobody typed into it. Any other
    // element that is no text field (a panel, a canvas, a document's frame)
    // may stand for an input drawn by the application itself.
    static bool isControl(const ElementState &state);
    // Whether Ctrl+V is the window's paste key as far as its class tells: not
    // in a terminal (a shell's quoted insert) nor in an editor known by its
    // class (a page down), whatever class the user started it under.
    static bool bindsPasteKey(const RunningApplication &front);
};
