#pragma once
// The last way to the text selected in another application, when neither the
// accessibility service nor the PRIMARY selection gives one: the application
// copies it itself (Ctrl+C) and the clipboard is read. Never into a terminal
// (Ctrl+C interrupts what runs there), by its window class or its element's
// role; the clipboard history is told to leave the change alone while the
// copy is on the clipboard; and the user's clipboard comes back only when the
// copy was its one change, so nobody's later copy is overwritten. A clipboard
// that changed more than once meanwhile is left as it is, and what it holds
// is not read.

#include "platform/FrontmostApplication.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class KeySender;
class Pasteboard;
class Scheduler;

class SelectionCopy {
public:
    // The copy waits for the user to let go of the shortcut's modifiers,
    // looking every 20 ms, 40 times at most; then the copy is looked for
    // every 25 ms, for half a second.
    static constexpr int kModifierLookMs = 20;
    static constexpr int kModifierLooks = 40;
    static constexpr int kPollMs = 25;
    static constexpr int kPolls = 20;

    struct Sources {
        FrontmostApplication &frontmost;
        // A terminal emulator, by the application's window class.
        std::function<bool(const RunningApplication &)> isTerminal;
    };
    struct Hooks {
        // The clipboard history skips the changes between these two calls.
        std::function<void()> conceal;
        std::function<void()> reveal;
    };

    SelectionCopy(Pasteboard &pasteboard, KeySender &keys, Scheduler &scheduler, Sources sources, Hooks hooks = {});

    // The text the application `pid` copied, when it is still in front and
    // no terminal (`role`: its focused element's, when known); none when
    // nothing (or only white space) was copied.
    QCoro::Task<std::optional<QString>> copy(qint64 pid, QString role);
    // Whether the last copy() sent the copy key (none was sent into a
    // terminal or an application no longer in front).
    bool keySent() const { return m_keySent; }

private:
    Pasteboard &m_pasteboard;
    KeySender &m_keys;
    Scheduler &m_scheduler;
    Sources m_sources;
    Hooks m_hooks;
    QObject m_context; // the polls' timers
    bool m_keySent = false;
};
