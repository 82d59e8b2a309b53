#pragma once
// This program's focused text input in a Qt Widgets application: the focus
// widget of the active window, when it takes typed text (an editable line,
// text or plain-text editor, or any widget that accepts input-method text).
// Typing commits the text through the input method, as a keyboard would.

#include "insertion/OwnTextInput.h"

class QWidget;

class FocusedOwnTextInput : public OwnTextInput {
public:
    bool isFocused() const override;
    bool isSecret() const override;
    std::optional<SelectionSnapshot> selection() const override;
    bool type(const QString &text) override;

    // The widget that would receive the text; none when another application
    // has the keyboard or the focus is not on an editable text input.
    static QWidget *focusedInput();
};
