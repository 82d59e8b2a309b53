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

class KeySender {
public:
    enum class Key { Paste, TerminalPaste, Return, Tab };

    virtual ~KeySender() = default;
    virtual bool isAvailable() const = 0;
    // Presses and releases the key (Paste = Ctrl+V, TerminalPaste =
    // Ctrl+Shift+V). False when it could not be sent.
    virtual bool press(Key key) = 0;
    // Types the characters by the keys of the current layout.
    virtual bool type(const QString &text) = 0;
    // Presses a combination: modifiers named "Ctrl", "Shift", "Alt", "Super",
    // then one key by its X keysym name ("w", "z", "Return"). False when it
    // could not be sent or a name is unknown.
    virtual bool pressCombination(const QStringList &keys)
    {
        Q_UNUSED(keys);
        return false;
    }

    static KeySender &shared();
    static void installShared(KeySender *sender); // not owned
};

class UnavailableKeySender : public KeySender {
public:
    bool isAvailable() const override { return false; }
    bool press(Key) override { return false; }
    bool type(const QString &) override { return false; }
};
