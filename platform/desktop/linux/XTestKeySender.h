#pragma once
#include "platform/desktop/KeySender.h"

#include "platform/desktop/linux/XTestConnection.h"

#include <QByteArray>
#include <QMutex>

#include <optional>

struct _XDisplay;

// Synthetic keys through the XTest extension, on a connection of its own. Keys
// the user still holds (Shift, Ctrl, Alt, Super) are released first, so a
// paste is not turned into another shortcut. Not available without a display
// or without the extension.
class XTestKeySender : public KeySender {
public:
    // An empty name means $DISPLAY.
    explicit XTestKeySender(const QByteArray &displayName = {});
    ~XTestKeySender() override;
    XTestKeySender(const XTestKeySender &) = delete;
    XTestKeySender &operator=(const XTestKeySender &) = delete;

    // Opens the connection when it has not been opened yet.
    bool isAvailable() const override;
    bool press(Key key) override;
    // Types each character by its key in the layout's current group, with
    // the Shift, AltGr (level 3) or other modifiers its level needs. A text
    // with a character the layout has no key for is not typed at all (false).
    bool type(const QString &text) override;
    // The same, one character at a time: before each, the guard is asked and
    // the keyboard's state read; a key held down there (the user's) stops it.
    qsizetype typeWhile(const QString &text, const std::function<bool()> &mayPress) override;
    bool pressCombination(const QStringList &keys) override;
    bool modifierHeld() const override;

private:
    void releaseHeldModifiers();
    // The key presses that give each character of the text in the layout now;
    // none when one of them has no key.
    std::optional<QList<QList<unsigned char>>> strokesOf(const QString &text);
    // Whether any key but `ours` is held down now.
    bool anyKeyDown(const QList<unsigned char> &ours);
    bool chord(const QList<unsigned long> &keysyms);
    void pressCodes(const QList<unsigned char> &codes);

    // The connection, opened at the first use (under the lock).
    _XDisplay *display() const { return m_connection.get(); }

    mutable QMutex m_mutex;
    mutable xtestdisplay::Connection m_connection;
};
