// The insertion controller's path into a terminal whose screen is on the
// accessibility bus (VTE's): one paste by the terminal's paste key, and the
// screen read back until the take shows there, once and whole.

#include "insertion/DictationPasteController.h"

#include "insertion/DictationPasteRunning.h"
#include "insertion/TextCount.h"
#include "insertion/core/DictationTextRules.h"

#include "foundation/FileLog.h"

#include "platform/Clock.h"

#include <QPointer>

namespace {

// How long the screen is read back after the paste key.
constexpr qint64 kReadBackMs = 1500;
constexpr qint64 kReadBackStepMs = 5;
// How old the destination's reading of the screen may be to stand for the
// screen before the paste.
constexpr qint64 kFreshReadingMs = 250;
// What is read of the screen before the cursor to space the take.
constexpr qsizetype kScreenContext = 200;

// A screen's text without its white space: a terminal breaks a long line
// where the screen ends and pads what a program draws; the characters stay
// in order.
QString squeezed(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (!c.isSpace())
            out.append(c);
    }
    return out;
}

// The text before the cursor of a screen's reading; none when the reading
// has no text or no cursor.
std::optional<QString> beforeCursor(const ElementState &st)
{
    if (!st.exists || !st.value || !st.selection)
        return std::nullopt;
    const qint64 caret = st.selection->location;
    if (caret < 0 || caret > st.value->size())
        return std::nullopt;
    return st.value->left(caret);
}

} // namespace

void DictationPasteController::noteTerminalScreen(const RunningApplication &front, ElementRef screen,
                                                  const ElementState *reading)
{
    if (!screen)
        return;
    m_terminalScreen = TerminalScreen{front.pid, front.window, std::move(screen), std::nullopt, 0};
    if (reading) {
        m_terminalScreen->reading = *reading;
        m_terminalScreen->readAtMs = m_s.clock.monotonicMs();
    }
}

QCoro::Task<bool> DictationPasteController::pasteIntoTerminalScreen(std::shared_ptr<Running> r,
                                                                    RunningApplication front)
{
    QPointer<DictationPasteController> self(this);
    const ElementRef screen = m_terminalScreen->element;
    if (squeezed(r->text).isEmpty() || r->concealed)
        co_return false;
    // The destination's reading of the screen, taken just before, stands for
    // the screen before the paste; an older one is read again.
    ElementState before;
    if (m_terminalScreen->reading && m_s.clock.monotonicMs() - m_terminalScreen->readAtMs <= kFreshReadingMs) {
        before = *m_terminalScreen->reading;
    } else {
        before = co_await m_s.accessibility.state(screen, ElementState::Detail::Text, 1000);
        if (!self)
            co_return true;
    }
    m_terminalScreen->reading.reset();
    const std::optional<QString> shownBefore = beforeCursor(before);
    if (!KeyDestination::isTerminalElement(before) || !shownBefore) {
        verboseLog(QStringLiteral("[DictationPasteController] %1: the terminal's screen cannot be read; typing")
                       .arg(front.name));
        m_terminalScreen.reset();
        co_return false;
    }
    // What was typed into the window spaces the take (this program's text,
    // the kinds of the user's keys: shown or not); when that is unknown, what
    // the screen shows before the cursor (a shell's prompt, echoed typing).
    const std::optional<QString> typedBefore = followTyping(front).before;
    const QString context = typedBefore ? *typedBefore : shownBefore->right(kScreenContext);
    // The terminal's paste gives each line to the program as if Return was
    // pressed after it (unless the program asked for bracketed pastes): the
    // take's line breaks and tabs are spaces there.
    r->text = DictationTextRules::withoutKeyBreaks(spacedText(r->text, context, context.size(), 0));
    const QString wanted = squeezed(r->text);
    const QString squeezedBefore = squeezed(*shownBefore);
    // The take is on the clipboard (the text the terminal's paste gives).
    const std::optional<QString> clip = m_s.pasteboard.plainText();
    if (!clip || *clip != r->text)
        putOnPasteboard(r->text, r->concealed);
    // The key goes to whatever has the focus: only while the same window is
    // still in front and no take records.
    const std::optional<RunningApplication> last = m_s.applications.frontmost();
    if (!last || last->pid != front.pid || last->window != front.window || !m_conditions.allowsKeyboardEvents()
        || !m_s.keys.press(KeySender::Key::TerminalPaste)) {
        co_await finish(r, QStringLiteral("clipboard_only"), false, std::nullopt);
        co_return true;
    }
    m_ownKeysUntilMs = m_s.clock.monotonicMs() + kOwnKeysEchoMs;
    // Landed: the screen changed, and the text before its cursor ends with
    // the take (a program that echoes what it gets shows it there).
    const qint64 deadline = m_s.clock.monotonicMs() + kReadBackMs;
    for (;;) {
        const ElementState now = co_await m_s.accessibility.state(screen, ElementState::Detail::Text, 1000);
        if (!self)
            co_return true;
        const std::optional<QString> shown = beforeCursor(now);
        if (shown) {
            const QString squeezedNow = squeezed(*shown);
            const bool changed = squeezedNow != squeezedBefore || *now.value != *before.value;
            if (changed && squeezedNow.endsWith(wanted)) {
                rememberOwnInsertion(front, r->text);
                verboseLog(QStringLiteral("[DictationPasteController] %1: pasted with Ctrl+Shift+V, read back on the "
                                          "terminal's screen")
                               .arg(front.name));
                co_await finish(r, QStringLiteral("terminal_paste"), false, std::nullopt);
                co_return true;
            }
        }
        if (m_s.clock.monotonicMs() >= deadline)
            break;
        co_await sleep(kReadBackStepMs);
        if (!self)
            co_return true;
    }
    // Not seen on the screen: the program there may take what it gets
    // without showing it (a prompt that hides its input), so the text is not
    // typed after it; it stays on the clipboard. The next take is spaced as
    // if it landed: pasted again by the user, it lands before it all the same.
    rememberOwnInsertion(front, r->text);
    verboseLog(QStringLiteral("[DictationPasteController] %1: pasted with Ctrl+Shift+V; %2 chars not seen on the "
                              "terminal's screen")
                   .arg(front.name)
                   .arg(characterCount(r->text)));
    co_await finish(r, QStringLiteral("terminal_paste_unverified"), false, std::nullopt);
    co_return true;
}
