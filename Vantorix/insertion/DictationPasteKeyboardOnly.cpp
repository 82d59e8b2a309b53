// The insertion controller's keyboard-only path: windows whose text cannot be
// read (toolkits off the accessibility bus, terminals, windows that show no
// focused element), and what is known of the text before their caret.

#include "insertion/DictationPasteController.h"

#include "insertion/AppClassification.h"
#include "insertion/DictationPasteRunning.h"
#include "insertion/TextCount.h"
#include "insertion/core/DictationTextRules.h"

#include "foundation/FileLog.h"

#include "platform/Clock.h"

#include <QPointer>

#include <algorithm>
#include <utility>

namespace {

// Longer texts into windows whose text cannot be read are pasted where the
// window pastes (typing them would hold its keyboard for long, see bench/);
// elsewhere they are typed all the same.
constexpr qsizetype kLongestTypedText = 1000;
// What is kept of the text before the caret of such a window.
constexpr qsizetype kKeptBefore = 200;
// How many windows' typing is kept while they are away from the front.
constexpr qsizetype kWindowsTypingKept = 8;
// How long a window's request for the clipboard's text is waited for after
// its paste key (see bench/README.md: a window that pastes asks within a few
// milliseconds, one under a loaded machine within some tens), and how often
// the requests are looked at meanwhile.
constexpr qint64 kPasteAskedMs = 250;
constexpr qint64 kPasteAskedStepMs = 2;
// After a paste key nobody answered, the window's requests for the text are
// refused while its text is typed and this long after: a paste it takes
// late finds nothing, so the text never lands twice.
constexpr qint64 kRefusedWhileTypingMs = 10000;
constexpr qint64 kRefusedAfterTypingMs = 3000;

bool isTyping(InputEvent::Typed typed)
{
    return typed != InputEvent::Typed::Unknown && typed != InputEvent::Typed::Unchanged;
}

// The text before the caret after a key of this kind: each kind stands as one
// character of it (the key's own character is never known here).
void applyKey(std::optional<QString> &before, InputEvent::Typed typed)
{
    QChar stand;
    switch (typed) {
    case InputEvent::Typed::Unknown:
        before.reset();
        return;
    case InputEvent::Typed::Unchanged:
        return;
    case InputEvent::Typed::Erase:
        if (before && !before->isEmpty())
            before->chop(1);
        // Erased into what came before: unknown.
        if (before && before->isEmpty())
            before.reset();
        return;
    case InputEvent::Typed::Word:
        stand = QLatin1Char('x');
        break;
    case InputEvent::Typed::Space:
        stand = QLatin1Char(' ');
        break;
    case InputEvent::Typed::SentenceEnd:
        stand = QLatin1Char('.');
        break;
    case InputEvent::Typed::Punctuation:
        stand = QLatin1Char(',');
        break;
    case InputEvent::Typed::LineBreak:
        stand = QLatin1Char('\n');
        break;
    }
    // What came before it is unknown, but the character right before the
    // caret is what spaces the next text.
    QString text = before.value_or(QString());
    text.append(stand);
    before = text.right(kKeptBefore);
}

} // namespace

bool DictationPasteController::takesTypedText(const RunningApplication &front, bool terminalRole) const
{
    return KeyDestination::takesTypedText(front, terminalRole, typedInto(front));
}

bool DictationPasteController::typedInto(const RunningApplication &front) const
{
    return m_windowTyping && m_windowTyping->pid == front.pid && m_windowTyping->window == front.window
        && m_windowTyping->typedInto;
}

DictationPasteController::WindowTyping &DictationPasteController::followTyping(const RunningApplication &front)
{
    if (!m_windowTyping || m_windowTyping->pid != front.pid || m_windowTyping->window != front.window) {
        keepKeyboardWindowTyping();
        const bool kept = m_keyboardWindowTyping && m_keyboardWindowTyping->pid == front.pid
            && m_keyboardWindowTyping->window == front.window;
        // A window back in front has its typing from its last time there.
        const auto away = std::find_if(m_typingAway.begin(), m_typingAway.end(), [&front](const WindowTyping &t) {
            return t.pid == front.pid && t.window == front.window;
        });
        if (kept) {
            m_windowTyping = *m_keyboardWindowTyping;
        } else if (away != m_typingAway.end()) {
            m_windowTyping = *away;
            m_windowTyping->awaitingReading = false;
        } else {
            m_windowTyping = WindowTyping{front.pid, front.window, false, std::nullopt};
            m_windowTyping->awaitingReading = !isWindowRead(front);
        }
        if (away != m_typingAway.end())
            m_typingAway.erase(away);
    }
    if (!m_inputWatch && m_s.userInput) {
        QPointer<DictationPasteController> self(this);
        m_inputWatch = m_s.userInput->start([self](const InputEvent &event) {
            if (self)
                self->userInput(event);
        });
    }
    return *m_windowTyping;
}

void DictationPasteController::userInput(const InputEvent &event)
{
    if (!m_windowTyping)
        return;
    // A modifier alone (the dictation key among them) types nothing; this
    // program's own keys come back while it types and just after.
    if (event.kind == InputEvent::Kind::KeyDown && event.modifierKey)
        return;
    if (event.kind != InputEvent::Kind::KeyDown && event.kind != InputEvent::Kind::MouseDown)
        return;
    if (event.synthetic && (m_busy || m_s.clock.monotonicMs() < m_ownKeysUntilMs))
        return;
    // The key or click went to the window in front: another one (not this
    // program's) is followed from now on, afresh.
    const std::optional<RunningApplication> front = m_s.applications.frontmost();
    if (!front || front->pid == m_s.ownPid)
        return;
    WindowTyping &typing = followTyping(*front);
    if (event.kind == InputEvent::Kind::MouseDown) {
        if (typing.before)
            verboseLog(QStringLiteral("[DictationPasteController] text before the caret unknown: a click"));
        typing.clickedIntoText = typing.clickedIntoText || (typing.before && !typing.before->isEmpty());
        typing.before.reset();
        // Clicked into: the window's own input, if it has one, has the
        // caret; but a viewer's page or a dialog's message takes clicks too.
        typing.clickedInto = true;
        return;
    }
    if (isTyping(event.typed) && !typing.typedInto) {
        typing.typedInto = true;
        // A control focused there takes keys of its own, never the text.
        if (!typing.awaitingReading && !typing.controlFocused)
            rememberKeyboardWindow(*front);
    }
    // A key that moves the caret leaves no telling where it is.
    if (event.typed == InputEvent::Typed::Unknown)
        typing.clickedIntoText = false;
    applyKey(typing.before, event.typed);
}

void DictationPasteController::followUnreadFront(const std::optional<RunningApplication> &front)
{
    if (!front || front->pid == m_s.ownPid || !m_conditions.isTrackingEnabled() || !m_s.accessibility.isTrusted()
        || isWindowRead(*front))
        return;
    followTyping(*front);
}

bool DictationPasteController::isWindowRead(const RunningApplication &front) const
{
    return m_windowRead && m_windowRead->first == front.pid && m_windowRead->second == front.window;
}

void DictationPasteController::settleTyping(const RunningApplication &front, bool takesTypedText)
{
    m_windowRead = std::pair{front.pid, front.window};
    if (!m_windowTyping || m_windowTyping->pid != front.pid || m_windowTyping->window != front.window
        || !m_windowTyping->awaitingReading)
        return;
    if (takesTypedText)
        m_windowTyping->awaitingReading = false;
    else
        forgetWindowTyping(QStringLiteral("the window in front has a readable field or no text input"));
}

void DictationPasteController::rememberKeyboardWindow(const RunningApplication &front)
{
    // An insertion under way moves the focus itself; and tracking may be off.
    if (m_busy || !m_conditions.isTrackingEnabled())
        return;
    if (m_lastTarget)
        verboseLog(QStringLiteral("[DictationPasteController] %1 takes typed text; it replaces the field remembered "
                                  "in %2")
                       .arg(front.name, m_lastTarget->appName.value_or(QStringLiteral("-"))));
    m_lastTarget.reset();
    m_lastFieldInfo.reset();
    m_lastKeyboardWindow = front;
}

QCoro::Task<bool> DictationPasteController::insertIntoKeyboardWindow(std::shared_ptr<Running> r)
{
    QPointer<DictationPasteController> self(this);
    const RunningApplication window = *m_lastKeyboardWindow;
    if (!m_s.applications.isRunning(window.pid)) {
        m_lastKeyboardWindow.reset();
        co_return false;
    }
    // The application in front as read last here.
    std::optional<RunningApplication> seen;
    auto inFront = [this, &window, &seen] {
        seen = m_s.applications.frontmost();
        return seen && seen->pid == window.pid && (!window.window || seen->window == window.window);
    };
    // Its window comes to the front first: the keys go to whatever has the focus.
    const qint64 deadline = m_s.clock.monotonicMs() + 1500;
    if (!inFront() && m_conditions.allowsKeyboardEvents())
        m_s.applications.activate(window);
    while (!inFront() && m_conditions.allowsKeyboardEvents() && m_s.clock.monotonicMs() < deadline) {
        co_await sleep(20);
        if (!self)
            co_return true;
    }
    r->targetSource = QStringLiteral("remembered_window");
    if (!inFront() || !m_conditions.allowsKeyboardEvents()) {
        r->keyboardOnlyApp = window.name;
        co_await finish(r, QStringLiteral("clipboard_only"), false, std::nullopt);
        co_return true;
    }
    // Read just now, with nothing waited for since.
    co_await pasteWithoutAccessibility(r, seen);
    co_return true;
}

QCoro::Task<void> DictationPasteController::pasteWithoutAccessibility(std::shared_ptr<Running> r,
                                                                      std::optional<RunningApplication> frontOffTheBus)
{
    // A window whose text cannot be read (toolkits without the accessibility
    // bus, terminals, no field focused) may still have a field in its active
    // window: typed keys reach it whatever the toolkit binds to its paste
    // keys, and nothing can be read back to verify it; KeyDestination says
    // which such windows get typed keys, which their paste key alone, and
    // which none.
    QPointer<DictationPasteController> self(this);
    const bool known = frontOffTheBus.has_value();
    const std::optional<RunningApplication> front = known ? frontOffTheBus : m_s.applications.frontmost();
    if (!front || front->pid == m_s.ownPid || !m_s.applications.isRunning(front->pid)
        || !m_conditions.allowsKeyboardEvents()) {
        co_await finish(r, QStringLiteral("clipboard_only"), false, std::nullopt);
        co_return;
    }

    // The keys go to whatever has the focus: only while the same window is
    // still in front and no take records (asked again after a wait).
    const std::optional<RunningApplication> now = known ? front : m_s.applications.frontmost();
    if (!now || now->pid != front->pid || !m_conditions.allowsKeyboardEvents()) {
        co_await finish(r, QStringLiteral("clipboard_only"), false, std::nullopt);
        co_return;
    }
    noteFront(now);
    // Keys are typed only into a window known to hold a text input (a
    // terminal or an editor by its class, or one the user typed text into
    // since it came to the front). One that may hold an input nobody typed
    // into (off the bus, no field focused, a surface it draws itself, a
    // page clicked) gets the text only by pasting it: its paste key,
    // confirmed by its request for the text. A control focused there gets
    // no key.
    const bool terminalScreenSeen = m_terminalScreen && m_terminalScreen->pid == now->pid
        && m_terminalScreen->window == now->window;
    // Its typing from its last time in front counts too.
    const bool controlFocused = followTyping(*now).controlFocused;
    const KeyDestination::Keys allowed = KeyDestination::keysFor(now, terminalScreenSeen, typedInto(*now),
                                                                 controlFocused);
    if (allowed == KeyDestination::Keys::None) {
        verboseLog(QStringLiteral("[DictationPasteController] %1 shows a control; the text stays on the clipboard")
                       .arg(front->name));
        co_await finish(r, QStringLiteral("clipboard_only"), false, std::nullopt);
        co_return;
    }
    const bool pasteOnly = allowed == KeyDestination::Keys::PasteKeyOnly;
    if (!pasteOnly || pastesByRequest(*now)) {
        r->keyboardOnlyApp = front->name;
        r->keyboardOnlyWindow = *now;
    }
    // A terminal whose screen can be read takes the text by its paste key,
    // and what lands is read back there.
    // The window in front was read with nothing waited for since, unless
    // the terminal's screen was read.
    bool frontJustRead = true;
    const bool typesKeys = !pasteOnly;
    if (terminalScreenSeen) {
        frontJustRead = false;
        const bool pasted = co_await pasteIntoTerminalScreen(r, *now);
        if (!self || pasted)
            co_return;
    }
    // Nothing before the caret can be read here: what was typed into this
    // window since it came to the front (this program's text, the kinds of
    // the user's keys) stands for it.
    WindowTyping &typing = followTyping(*now);
    // Lost to a click into the text typed there: the take is spaced as after
    // a sentence, so it never glues to a word (a space too many is the
    // lesser harm).
    const std::optional<QString> before = typing.before ? typing.before
        : typing.clickedIntoText                        ? std::optional(QStringLiteral("."))
                                                        : std::nullopt;
    if (before) {
        const QString spaced = spacedText(r->text, before, before->size(), 0);
        if (spaced != r->text) {
            r->text = spaced;
            putOnPasteboard(r->text, r->concealed);
        }
    }

    // A window that pastes what it is given asks this program for the
    // clipboard's text: its paste key, confirmed by that request. Not a
    // terminal (its own paste key, and Ctrl+V is a shell's key there) nor
    // an editor whose Ctrl+V is something else.
    if (pasteOnly && !pastesByRequest(*now)) {
        verboseLog(QStringLiteral("[DictationPasteController] %1 shows no field and was not typed into; the text stays "
                                  "on the clipboard")
                       .arg(front->name));
        co_await finish(r, QStringLiteral("clipboard_only"), false, std::nullopt);
        co_return;
    }
    AskedPaste asked = AskedPaste::NotSent;
    if (!terminalScreenSeen && pastesByRequest(*now)) {
        asked = co_await pasteConfirmedByRequest(r, *now, frontJustRead);
        if (!self)
            co_return;
        // A browser's page asks for the clipboard wherever it listens for a
        // paste, a blank area of it too: nobody typed text there, so its
        // request is no evidence the text landed, and it stays on the
        // clipboard (and counts as no text typed there).
        if (asked == AskedPaste::Asked && pasteOnly && classification::isWebBrowser(*now)) {
            verboseLog(QStringLiteral("[DictationPasteController] %1 is a browser nobody typed text into: its request "
                                      "for the text does not show where it went")
                           .arg(front->name));
            co_await finish(r, QStringLiteral("cmd_v_requested_unconfirmed"), false, std::nullopt);
            co_return;
        }
        if (asked == AskedPaste::Asked) {
            rememberOwnInsertion(*now, r->text);
            co_await finish(r, QStringLiteral("cmd_v_requested"), false, std::nullopt);
            co_return;
        }
        if (asked == AskedPaste::NotSent) {
            co_await finish(r, QStringLiteral("clipboard_only"), false, std::nullopt);
            co_return;
        }
        if (asked == AskedPaste::Unknown) {
            // Typing now could give the text twice.
            rememberOwnInsertion(*now, r->text);
            co_await finish(r, QStringLiteral("cmd_v_focused_unverified"), false, std::nullopt);
            co_return;
        }
        if (asked == AskedPaste::NotAsked)
            frontJustRead = false;
        if (asked == AskedPaste::Skipped && !typesKeys) {
            co_await finish(r, QStringLiteral("clipboard_only"), false, std::nullopt);
            co_return;
        }
    }

    // A window that pastes has had its paste key: a long text is typed only
    // where the paste key is no paste (terminals, editors by their class),
    // in bursts that stop when the window leaves the front or a take begins.
    const bool typesLongText = !pastesByRequest(*now);
    if (typesKeys && (typesLongText || characterCount(r->text) <= kLongestTypedText)) {
        const qsizetype typed = typeInto(*now, r->text, frontJustRead);
        if (asked == AskedPaste::NotAsked && m_s.pasteRequests)
            m_s.pasteRequests->refuseText(now->pid, now->window, kRefusedAfterTypingMs);
        if (typed > 0) {
            rememberOwnInsertion(*now, r->text.left(typed));
            const bool whole = typed == r->text.size();
            verboseLog(QStringLiteral("[DictationPasteController] %1 has no accessibility tree; typed %2 of %3 chars")
                           .arg(front->name)
                           .arg(characterCount(r->text.left(typed)))
                           .arg(characterCount(r->text)));
            co_await finish(r, whole ? QStringLiteral("typed_keys") : QStringLiteral("typed_keys_partial"), false,
                            std::nullopt);
            co_return;
        }
    }
    // The paste key was pressed and nobody asked for the text: nothing was
    // pasted, and the text stays on the clipboard.
    if (asked == AskedPaste::NotAsked) {
        // Nothing was typed, so the window's paste (late, or the user's own
        // Ctrl+V the notice asks for) must find the text.
        if (m_s.pasteRequests)
            m_s.pasteRequests->refuseText(now->pid, now->window, 0);
        verboseLog(QStringLiteral("[DictationPasteController] %1: nothing asked for the text after Ctrl+V; %2 chars "
                                  "left on the clipboard")
                       .arg(front->name)
                       .arg(characterCount(r->text)));
        co_await finish(r, QStringLiteral("cmd_v_focused_unconfirmed"), false, std::nullopt);
        co_return;
    }
    // A character no key can give, or a text too long to type into a window
    // that did not ask for it: the paste key only where it is one (a
    // terminal or an editor by its class binds it to something else, Ctrl+V
    // a quoted insert or a page down); the text stays on the clipboard
    // either way, and what is before the caret is unknown after it.
    if (m_windowTyping)
        m_windowTyping->before.reset();
    const bool ownPasteKey = KeyDestination::bindsPasteKey(*now);
    const std::optional<RunningApplication> last = m_s.applications.frontmost();
    if (!typesKeys || !ownPasteKey || !last || last->pid != now->pid || last->window != now->window
        || !m_conditions.allowsKeyboardEvents() || !m_s.keys.press(KeySender::Key::Paste)) {
        verboseLog(QStringLiteral("[DictationPasteController] %1: no key gives the text there; %2 chars left on the "
                                  "clipboard")
                       .arg(front->name)
                       .arg(characterCount(r->text)));
        r->keyboardOnlyApp.reset();
        r->keyboardOnlyWindow.reset();
        co_await finish(r, QStringLiteral("clipboard_only"), false, std::nullopt);
        co_return;
    }
    m_ownKeysUntilMs = m_s.clock.monotonicMs() + kOwnKeysEchoMs;
    verboseLog(
        QStringLiteral("[DictationPasteController] %1 has no accessibility tree; pasted with Ctrl+V").arg(front->name));
    co_await finish(r, QStringLiteral("cmd_v_focused_unverified"), false, std::nullopt);
}

qsizetype DictationPasteController::typeInto(const RunningApplication &front, const QString &text, bool frontJustRead)
{
    const qint64 pid = front.pid;
    const quint64 window = front.window;
    bool known = frontJustRead;
    // Keys never press Return or Tab for the text: a line break is a space
    // (one character for one, so what was typed is counted in the text).
    const qsizetype typed = m_s.keys.typeWhile(DictationTextRules::withoutKeyBreaks(text), [this, pid, window, &known] {
        if (!m_conditions.allowsKeyboardEvents())
            return false;
        // The first burst goes to the window just read in front.
        if (std::exchange(known, false))
            return true;
        const std::optional<RunningApplication> now = m_s.applications.frontmost();
        return now && now->pid == pid && now->window == window;
    });
    m_ownKeysUntilMs = m_s.clock.monotonicMs() + kOwnKeysEchoMs;
    return typed;
}

void DictationPasteController::rememberOwnInsertion(const RunningApplication &front, const QString &text)
{
    WindowTyping &typing = followTyping(front);
    typing.typedInto = true;
    typing.before = (typing.before.value_or(QString()) + text).right(kKeptBefore);
}

void DictationPasteController::keepKeyboardWindowTyping()
{
    if (m_windowTyping && m_lastKeyboardWindow && m_windowTyping->pid == m_lastKeyboardWindow->pid
        && m_windowTyping->window == m_lastKeyboardWindow->window)
        m_keyboardWindowTyping = m_windowTyping;
    else if (!m_lastKeyboardWindow)
        m_keyboardWindowTyping.reset();
}

void DictationPasteController::forgetWindowTyping(const QString &why, bool keep)
{
    keepKeyboardWindowTyping();
    if (m_windowTyping) {
        const qint64 pid = m_windowTyping->pid;
        const quint64 window = m_windowTyping->window;
        m_typingAway.removeIf([pid, window](const WindowTyping &t) { return t.pid == pid && t.window == window; });
        if (keep && (m_windowTyping->typedInto || m_windowTyping->clickedInto || m_windowTyping->before)) {
            m_typingAway.append(*m_windowTyping);
            m_typingAway.last().awaitingReading = false;
            while (m_typingAway.size() > kWindowsTypingKept)
                m_typingAway.removeFirst();
        } else if (!why.isEmpty()) {
            verboseLog(
                QStringLiteral("[DictationPasteController] typing of the window in front forgotten: %1").arg(why));
        }
    }
    m_windowTyping.reset();
    if (m_inputWatch && m_s.userInput)
        m_s.userInput->stop();
    m_inputWatch = false;
}

void DictationPasteController::noteFront(const std::optional<RunningApplication> &front)
{
    if (!m_windowTyping || !front || front->pid == m_s.ownPid)
        return;
    if (front->pid != m_windowTyping->pid || front->window != m_windowTyping->window)
        forgetWindowTyping(QStringLiteral("another window in front"), true);
}

bool DictationPasteController::typedOrClickedInto(const RunningApplication &front) const
{
    if (m_windowTyping && m_windowTyping->pid == front.pid && m_windowTyping->window == front.window)
        return m_windowTyping->typedInto || m_windowTyping->clickedInto;
    return std::any_of(m_typingAway.cbegin(), m_typingAway.cend(), [&front](const WindowTyping &t) {
        return t.pid == front.pid && t.window == front.window && (t.typedInto || t.clickedInto);
    });
}

bool DictationPasteController::pastesByRequest(const RunningApplication &front) const
{
    return m_s.pasteRequests && m_s.pasteRequests->isAvailable() && KeyDestination::bindsPasteKey(front);
}

QCoro::Task<DictationPasteController::AskedPaste>
DictationPasteController::pasteConfirmedByRequest(std::shared_ptr<Running> r, RunningApplication front,
                                                  bool frontJustRead)
{
    QPointer<DictationPasteController> self(this);
    PasteRequests &requests = *m_s.pasteRequests;
    // The take is on the clipboard, ours: the window asks us for it.
    const std::optional<QString> clip = m_s.pasteboard.plainText();
    if (!clip || *clip != r->text)
        putOnPasteboard(r->text, r->concealed);
    // The key goes to whatever has the focus: only while the same window is
    // still in front (read just now, with nothing waited for since, or read
    // again) and no take records.
    if (!frontJustRead) {
        const std::optional<RunningApplication> last = m_s.applications.frontmost();
        if (!last || last->pid != front.pid || last->window != front.window)
            co_return AskedPaste::NotSent;
    }
    if (!m_conditions.allowsKeyboardEvents())
        co_return AskedPaste::NotSent;
    if (!requests.ownsClipboard()) {
        verboseLog(QStringLiteral("[DictationPasteController] the clipboard is another program's; typing into %1")
                       .arg(front.name));
        co_return AskedPaste::Skipped;
    }
    const quint64 mark = requests.mark();
    if (!m_s.keys.press(KeySender::Key::Paste))
        co_return AskedPaste::NotSent;
    const qint64 sentMs = m_s.clock.monotonicMs();
    m_ownKeysUntilMs = sentMs + kOwnKeysEchoMs;
    const qint64 deadline = sentMs + kPasteAskedMs;
    QList<PasteRequests::Request> seen;
    for (;;) {
        seen = requests.since(mark);
        for (const PasteRequests::Request &q : std::as_const(seen)) {
            if (!q.text || q.refused || !requests.isFromClientOf(q, front.pid, front.window))
                continue;
            verboseLog(QStringLiteral("[DictationPasteController] %1 asked for the text (%2) %3 ms after Ctrl+V; "
                                      "pasted %4 chars")
                           .arg(front.name, q.target)
                           .arg(m_s.clock.monotonicMs() - sentMs)
                           .arg(characterCount(r->text)));
            co_return AskedPaste::Asked;
        }
        if (m_s.clock.monotonicMs() >= deadline)
            break;
        co_await sleep(kPasteAskedStepMs);
        if (!self)
            co_return AskedPaste::NotSent;
    }
    // Another program took the clipboard over with the text (a clipboard
    // manager): the window may have pasted from it.
    if (!requests.ownsClipboard()) {
        verboseLog(QStringLiteral("[DictationPasteController] %1: the clipboard was taken over after Ctrl+V; the "
                                  "paste cannot be confirmed")
                       .arg(front.name));
        co_return AskedPaste::Unknown;
    }
    // Nothing pasted: a paste the window takes late, while or after its text
    // is typed, finds nothing.
    requests.refuseText(front.pid, front.window, kRefusedWhileTypingMs);
    QStringList others;
    for (const PasteRequests::Request &q : std::as_const(seen))
        others << QStringLiteral("%1 from %2").arg(q.target, q.pid ? QString::number(q.pid) : QStringLiteral("?"));
    verboseLog(
        QStringLiteral("[DictationPasteController] %1 did not ask for the text within %2 ms of Ctrl+V%3; "
                       "typing it")
            .arg(front.name)
            .arg(kPasteAskedMs)
            .arg(others.isEmpty() ? QString() : QStringLiteral(" (asked: %1)").arg(others.join(QStringLiteral(", ")))));
    co_return AskedPaste::NotAsked;
}
