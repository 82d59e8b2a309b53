#pragma once
#include "platform/desktop/KeySender.h"

#include "platform/desktop/linux/XTestConnection.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>

#include <memory>
#include <optional>

struct _XDisplay;

// Synthetic keys through the XTest extension, on a connection of its own. Keys
// the user still holds (Shift, Ctrl, Alt, Super) are released first, so a
// paste is not turned into another shortcut. Not available without a display
// or without the extension.
//
// A character the layout has no key for ("é" on a US layout, "€", Cyrillic on
// a Latin one) is typed through a key code the keyboard map leaves empty,
// mapped for the moment to the character's keysym; the map is given back
// once no text has needed it for a while (the clients read the new map
// lazily, so it must outlast the keys), and when the sender goes.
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
    // the Shift, AltGr (level 3) or other modifiers its level needs, and a
    // character without a key by a borrowed key code. A text is not typed at
    // all (false) when it needs more borrowed codes than the map has free.
    bool type(const QString &text) override;
    // The same, in bursts of up to kBurstCharacters characters, each sent in
    // one write: before each burst the guard is asked, the input focus and
    // the keyboard's state read; a change of the focus, a key held down (the
    // user's) or a press of the pointer since the typing began stops it.
    qsizetype typeWhile(const QString &text, const std::function<bool()> &mayPress) override;
    bool pressCombination(const QStringList &keys) override;
    bool modifierHeld() const override;

    // A character's key and the real modifiers of its level.
    struct Stroke {
        unsigned char code = 0;
        unsigned int modifiers = 0;
    };

private:
    // The keys of the layout as last read, and the modifier keys that give
    // each combination of real modifiers.
    struct Layout {
        QHash<char32_t, Stroke> strokes;
        QHash<unsigned int, QList<unsigned char>> modifierKeys;
    };
    // Whether the layout read last still holds: the server announces each
    // change of the keyboard map, the modifier map or the group on this
    // connection (watched from the first text on).
    bool layoutKnown();
    // Releases the modifiers held down now; answers their key codes. The
    // keyboard's state read for it goes to `keymap` (32 bytes) when given.
    QList<unsigned char> releaseHeldModifiers(char *keymap = nullptr);
    // The key presses that give each character of the text in the layout now;
    // none when one of them has no key.
    std::optional<QList<QList<unsigned char>>> strokesOf(const QString &text);
    // Whether any key but `ours` is held down now (or in `keymap`, a
    // state just read).
    bool anyKeyDown(const QList<unsigned char> &ours, const char *keymap = nullptr);
    // Selects (or no longer) the presses of any pointer's buttons on this
    // connection; false when the server cannot report them.
    bool watchPointer(bool on);
    // Whether a button (not a wheel's step) was pressed since the last look,
    // from the events read so far; other events there are the layout's.
    bool pointerPressed();
    bool chord(const QList<unsigned long> &keysyms);
    void pressCodes(const QList<unsigned char> &codes);
    // The same keys without the flush.
    void queueCodes(const QList<unsigned char> &codes);
    // Borrows an empty key code for each character of `missing` not mapped
    // yet; false (and nothing borrowed) when the map has too few.
    bool borrowCodes(const QList<char32_t> &missing);
    // Gives the borrowed key codes back to the keyboard map (under the lock).
    void giveBackCodes();
    void scheduleGiveBack();

    // The connection, opened at the first use (under the lock).
    _XDisplay *display() const { return m_connection.get(); }

    mutable QMutex m_mutex;
    mutable xtestdisplay::Connection m_connection;
    // The characters typed through borrowed key codes, and their codes.
    QHash<char32_t, unsigned char> m_borrowed;
    // When the borrowed codes were last used (a counter the give-back checks).
    quint64 m_borrowUse = 0;
    std::unique_ptr<QObject> m_context;
    std::optional<Layout> m_layout;
    bool m_watchingLayout = false;
    // The input extension's major opcode: 0 not asked yet, -1 none.
    int m_pointerOpcode = 0;

public:
    // The characters typed between two checks of the window in front and the
    // keyboard: the most that can land in a window that came to the front
    // while they were on their way.
    static constexpr int kBurstCharacters = 16;
    // How long the borrowed codes stay mapped after their last use.
    static constexpr int kGiveBackMs = 3000;
    // How long the other clients are given to read newly borrowed codes
    // before the first of them is pressed.
    static constexpr int kMapSettleMs = 40;
    // The borrowed key codes now (for tests).
    int borrowedCount() const;
};
