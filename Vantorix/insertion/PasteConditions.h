#pragma once
// What the insertion controller asks of the rest of the program at each use:
// whether it may send keys now, whether it follows the focused field, how it
// spaces and spells the text, and whether an input of this program has the
// focus. The base class answers as a controller on its own: keys allowed, the
// field followed, no space after a sentence's end, no dictionary, no input of
// its own.

#include <QStringList>

class PasteConditions {
public:
    virtual ~PasteConditions() = default;

    // Synthetic keys may be sent now (not while a take starts or records).
    virtual bool allowsKeyboardEvents() const { return true; }
    // The field the user types in is remembered ("paste to last input").
    virtual bool isTrackingEnabled() const { return true; }
    // A sentence's end gets a space before the inserted text.
    virtual bool spacesAfterSentenceEnd() const { return false; }
    // The user's dictionary, whose words keep their spelling and case.
    virtual QStringList dictionaryWords() const { return {}; }
    // A text input of this program has the keyboard focus.
    virtual bool ownTextInputFocused() const { return false; }
};
