#pragma once
// Synthetic key presses into whatever window has the keyboard focus.
//
// Implementations: memory/MemoryKeySender (the simulated desktop),
// linux/XTestKeySender (XTest; releases held modifiers first) and
// UnavailableKeySender (no display: every press fails).
//
// X11 cannot address one process: callers check that the application they
// mean is still frontmost right before each press.

#include <QString>
#include <QStringList>

#include <functional>

class KeySender {
public:
    enum class Key { Paste, TerminalPaste, Return, Tab, Copy };

    virtual ~KeySender() = default;
    virtual bool isAvailable() const = 0;
    // Presses and releases the key (Paste = Ctrl+V, TerminalPaste =
    // Ctrl+Shift+V, Copy = Ctrl+C: a terminal's interrupt, never for one).
    // False when it could not be sent.
    virtual bool press(Key key) = 0;
    // Types the characters by the keys of the current layout.
    virtual bool type(const QString &text) = 0;
    // Types the characters in short bursts, asking `mayPress` right before
    // each burst (at most a few words); once it answers false nothing more is
    // typed. A key the user holds down meanwhile stops the typing too, so the
    // user's own keys never land in more than one burst of ours, and so do a
    // press of the pointer and a move of the keyboard's focus (a click into
    // another window): no burst follows them. Answers how
    // much of the text (in UTF-16 units) was typed: 0 when the layout has no
    // key for one of its characters (then nothing is typed at all).
    virtual qsizetype typeWhile(const QString &text, const std::function<bool()> &mayPress)
    {
        return mayPress() && type(text) ? text.size() : 0;
    }
    // Presses a combination: modifiers named "Ctrl", "Shift", "Alt", "Super",
    // then one key by its X keysym name ("w", "z", "Return"). False when it
    // could not be sent or a name is unknown.
    virtual bool pressCombination(const QStringList &keys)
    {
        Q_UNUSED(keys);
        return false;
    }

    // Whether a modifier (Shift, Ctrl, Alt, Super, AltGr) is held down now,
    // as the user still holds a shortcut's.
    virtual bool modifierHeld() const { return false; }
};

class UnavailableKeySender : public KeySender {
public:
    bool isAvailable() const override { return false; }
    bool press(Key) override { return false; }
    bool type(const QString &) override { return false; }
};
