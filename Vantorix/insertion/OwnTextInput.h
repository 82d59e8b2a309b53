#pragma once
// The text input of this program that has the keyboard focus while one of its
// windows is the active one (the onboarding's try editor, a settings field).
// A finished dictation is typed into it the way it is typed into another
// application's focused field. The base class is the "not available" one: no
// input of ours ever has the focus, and nothing is typed.

#include "insertion/PasteTarget.h"

#include <QString>
#include <optional>

class OwnTextInput {
public:
    virtual ~OwnTextInput() = default;

    // An editable text input of this program has the keyboard focus in the
    // active window (so this program is in front).
    virtual bool isFocused() const { return false; }
    // Its text is hidden (a password field).
    virtual bool isSecret() const { return false; }
    // Its text around the caret and the selection; none for a hidden text.
    virtual std::optional<SelectionSnapshot> selection() const { return std::nullopt; }
    // Types the text at its caret, replacing the selection. False when no
    // input of ours has the focus or it refused the text.
    virtual bool type(const QString &text)
    {
        Q_UNUSED(text);
        return false;
    }

    // The shared "not available" instance.
    static OwnTextInput &notAvailable()
    {
        static OwnTextInput none;
        return none;
    }
};
