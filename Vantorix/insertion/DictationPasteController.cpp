// The insertion controller's queue: one request at a time, written into the
// field through the accessibility service or pasted there by its paste key,
// verified, and reported. Where the field's text cannot be read, the keyboard
// path of DictationPasteKeyboardOnly.cpp takes over.

#include "insertion/DictationPasteController.h"

#include "insertion/AppClassification.h"
#include "insertion/DictationPasteRunning.h"
#include "insertion/TextCount.h"
#include "insertion/core/DictationTextRules.h"

#include "foundation/DetachedTask.h"
#include "foundation/FileLog.h"

#include "platform/Clock.h"
#include "platform/SchedulerSleep.h"

#include <QPointer>

#include <cmath>

using verification::Outcome;

DictationPasteController::DictationPasteController(Services services, QObject *parent)
    : QObject(parent), m_s(services), m_conditions(services.conditions ? *services.conditions : m_ownConditions)
{}

DictationPasteController::~DictationPasteController()
{
    if (m_trackingTimer)
        m_s.scheduler.cancel(m_trackingTimer);
    if (m_inputWatch && m_s.userInput)
        m_s.userInput->stop();
}

QCoro::Task<void> DictationPasteController::sleep(qint64 ms)
{
    co_await SchedulerSleep{m_s.scheduler, ms, this};
}

double DictationPasteController::uptimeSeconds() const
{
    return double(m_s.clock.monotonicMs()) / 1000.0;
}

// ---- the queue --------------------------------------------------------------

void DictationPasteController::putOnPasteboard(const QString &text, bool concealed)
{
    m_s.pasteboard.writeTypedText(text, concealed);
}

QString DictationPasteController::spacedText(const QString &text, const std::optional<QString> &fieldValue,
                                             qint64 location, qint64 length) const
{
    if (!fieldValue || location <= 0)
        return text;
    const QString &value = *fieldValue;
    const qsizetype loc = qBound<qsizetype>(0, location, value.size());
    const qsizetype len = qBound<qsizetype>(0, length, value.size() - loc);
    const QString before = value.left(loc);
    const QString selected = value.mid(loc, len);
    const QString after = value.mid(loc + len);
    DictationTextRules::NameTagger tagger;
    if (const NameTagger *names = m_s.names)
        tagger = [names](const QString &context, qsizetype start) { return names->firstTokenIsName(context, start); };
    QString result = DictationTextRules::adaptToInsertionContext(text, before, selected, after,
                                                                 m_conditions.dictionaryWords(), tagger);
    if (before.isEmpty() || result.isEmpty())
        return result;
    const QChar last = before.back();
    const QChar first = result.front();
    if (m_conditions.spacesAfterSentenceEnd()
        && (last == QLatin1Char('.') || last == QLatin1Char('!') || last == QLatin1Char('?')) && !first.isSpace()
        && !QStringLiteral(".,;:!?)]}").contains(first))
        result.prepend(QLatin1Char(' '));
    // A word dictated right after a word is a new word, whatever the spacing
    // choice; a caret the user put inside a word keeps the word whole.
    const bool wordBefore = last.isLetterOrNumber();
    const bool insideWord = wordBefore && !after.isEmpty() && after.front().isLetterOrNumber();
    if (wordBefore && !insideWord && first.isLetterOrNumber())
        result.prepend(QLatin1Char(' '));
    return result;
}

void DictationPasteController::enqueue(PendingInsertion request)
{
    // Behind another insertion the reading is old by the time it runs.
    if (m_busy || !m_pending.empty()) {
        request.focusedState.reset();
        request.frontWithoutAccessibility = 0;
    }
    m_pending.push_back(std::move(request));
    drainQueue();
}

void DictationPasteController::drainQueue()
{
    if (m_busy || m_pending.empty())
        return;
    m_busy = true;
    PendingInsertion request = std::move(m_pending.front());
    m_pending.pop_front();
    startDetached(process(std::move(request)), QStringLiteral("[DictationPasteController] insertion"));
}

QCoro::Task<void> DictationPasteController::process(PendingInsertion request)
{
    auto r = std::make_shared<Running>();
    r->request = std::move(request);
    // The service's text never brings keys of its own (a carriage return,
    // a backspace, an escape sequence): only its line breaks and tabs stay.
    r->text = DictationTextRules::withoutControlCharacters(r->request.text);
    r->target = r->request.target;
    r->targetSource = r->target ? QStringLiteral("remembered") : QStringLiteral("none");
    r->startMs = m_s.clock.monotonicMs();

    const bool trusted = m_s.accessibility.isTrusted();
    // A target just read from the focused field comes with that reading:
    // it is not asked for again before the text is written (the writing is
    // verified afterwards all the same).
    const std::shared_ptr<const ElementState> fresh = r->target ? r->request.focusedState : nullptr;
    bool usable = false;
    if (r->target && trusted) {
        if (fresh)
            usable = m_s.applications.isRunning(r->target->pid) && fresh->exists && fresh->enabled.value_or(true)
                && !fresh->secure;
        else
            usable = co_await isUsable(*r->target);
    }
    // The field focused now; a password field there means the text must not
    // sit on the clipboard in the clear.
    std::optional<Focused> focusedNow;
    ElementState focusedState;
    // The application in front was just read and found off the accessibility
    // bus: while it is still in front it has no element to look for (and it
    // is asked again right before the keys go).
    std::optional<RunningApplication> frontOffTheBus;
    if (r->request.frontWithoutAccessibility != 0) {
        frontOffTheBus = m_s.applications.frontmost();
        if (!frontOffTheBus || frontOffTheBus->pid != r->request.frontWithoutAccessibility)
            frontOffTheBus.reset();
    }
    if (trusted && !usable && !frontOffTheBus) {
        focusedNow = co_await focusedElement(1000);
        if (focusedNow)
            focusedState = co_await m_s.accessibility.state(focusedNow->element, ElementState::Detail::Text, 1000);
        // A terminal in front takes the text by the keyboard.
        if (focusedNow && KeyDestination::isTerminalElement(focusedState)) {
            noteTerminalScreen(focusedNow->app, focusedNow->element);
            frontOffTheBus = focusedNow->app;
            focusedNow.reset();
        }
        // The focus announced last is no field (an office document's window
        // says it is focused after its paragraph): a field that still says it
        // is focused has the caret.
        if (focusedNow && focusedState.exists && !KeyDestination::isTextInput(focusedState) && !focusedState.secure) {
            const std::optional<FocusedElement> field = co_await m_s.accessibility.focusedTextField(focusedNow->app.pid,
                                                                                                    1000);
            if (field && field->element) {
                const ElementState fieldState = co_await m_s.accessibility.state(field->element,
                                                                                 ElementState::Detail::Text, 1000);
                if (fieldState.exists && (fieldState.secure || KeyDestination::isTextInput(fieldState))) {
                    verboseLog(QStringLiteral("[DictationPasteController] focus announced on a \"%1\"; the \"%2\" "
                                              "element that still says it is focused takes the text")
                                   .arg(focusedState.role, fieldState.role));
                    focusedNow = Focused{field->element, field->focusedWindow, focusedNow->app};
                    focusedState = fieldState;
                }
            }
        }
    }
    r->concealed = focusedState.exists && focusedState.secure;
    putOnPasteboard(r->text, r->concealed);

    if (!trusted) {
        co_await finish(r, QStringLiteral("clipboard_only"), false, std::nullopt);
        co_return;
    }
    if (!usable) {
        std::optional<Target> found;
        if (focusedNow && focusedState.exists && !focusedState.secure && KeyDestination::isTextInput(focusedState))
            found = co_await makeTarget(*focusedNow);
        // What had the focus when no field did: a toolkit that keeps the
        // focus on a container says so here.
        const QString focusedRole = !focusedNow ? QStringLiteral("nothing focused")
            : focusedState.exists               ? focusedState.role
                                                : QStringLiteral("gone");
        verboseLog(QStringLiteral("[DictationPasteController] remembered field unusable (%1); focused field: %2 (%3)")
                       .arg(r->target ? r->target->appName.value_or(QStringLiteral("none")) : QStringLiteral("none"),
                            found ? found->appName.value_or(QStringLiteral("none")) : QStringLiteral("none"),
                            found ? QStringLiteral("a field") : focusedRole));
        r->targetSource = found ? (r->target ? QStringLiteral("focused_after_unusable") : QStringLiteral("focused_now"))
                                : QStringLiteral("none");
        r->target = found;
        usable = found && co_await isUsable(*found);
    }
    // The window in front shows a surface it draws itself (no text field, no
    // control), or a control the user typed or clicked into: it holds no
    // field to read but may hold an input of its own.
    const bool otherFocused = focusedNow && focusedState.exists && !focusedState.secure
        && !KeyDestination::isTextInput(focusedState);
    // The window in front may hold an input of its own that cannot be read
    // (off the bus, none focused, a surface it draws itself), or the user
    // typed or clicked at a control there (its own keys): no other window
    // gets the text for it.
    const std::optional<RunningApplication> frontNow = frontOffTheBus ? frontOffTheBus
        : focusedNow                                                  ? std::optional(focusedNow->app)
                                                                      : m_s.applications.frontmost();
    const bool frontMayHoldInput = trusted && frontNow && frontNow->pid != m_s.ownPid
        && (!focusedNow
            || (otherFocused && (!KeyDestination::isControl(focusedState) || typedOrClickedInto(focusedNow->app))));
    const bool keyboardWindowInFront = m_lastKeyboardWindow && frontNow && m_lastKeyboardWindow->pid == frontNow->pid
        && m_lastKeyboardWindow->window == frontNow->window;
    // No field to read in front, and the user typed last into a window whose
    // text cannot be read: that window gets the text, as a remembered field.
    if (!r->target && m_lastKeyboardWindow && (!frontMayHoldInput || keyboardWindowInFront)) {
        const bool done = co_await insertIntoKeyboardWindow(r);
        if (done)
            co_return;
    }
    if (!r->target && otherFocused && !KeyDestination::isControl(focusedState)) {
        co_await pasteWithoutAccessibility(r, std::nullopt);
        co_return;
    }
    if (!r->target && !focusedNow) {
        // Nothing has waited since the application in front was read.
        co_await pasteWithoutAccessibility(r, frontOffTheBus);
        co_return;
    }
    if (!r->target || !usable || !m_s.applications.isRunning(r->target->pid)) {
        co_await finish(r, QStringLiteral("clipboard_only"), false, std::nullopt);
        co_return;
    }
    const Target target = *r->target;

    const bool freshTarget = fresh && r->targetSource == QLatin1String("remembered");
    // No co_await inside a conditional expression: GCC destroys its temporaries twice.
    ElementState live;
    if (freshTarget) {
        r->stillFocused = true;
        live = *fresh;
    } else {
        r->stillFocused = co_await isTargetFocused(target);
        live = co_await m_s.accessibility.state(target.element, ElementState::Detail::Text, 1000);
    }
    const std::optional<SelectionSnapshot> liveSnapshot = snapshotOf(live);
    std::optional<SelectionSnapshot> context;
    if ((r->stillFocused && liveSnapshot) || !target.selection)
        context = liveSnapshot;
    else
        context = target.selection;
    const bool selectionUnchanged = liveSnapshot && target.selection && *liveSnapshot == *target.selection;

    const QString adapted = context
        ? spacedText(r->text, context->value, context->range.location, context->range.length)
        : spacedText(r->text, std::nullopt, 0, 0);
    if (adapted != r->text) {
        r->text = adapted;
        putOnPasteboard(r->text, r->concealed);
    }

    if (!target.prefersKeyboardInsertion && (r->stillFocused || selectionUnchanged) && live.selectionWritable) {
        const std::optional<verification::Receipt> receipt = verification::makeReceipt(r->text, live, target);
        if (co_await m_s.accessibility.replaceSelection(target.element, r->text)) {
            const Outcome outcome = co_await verify(target, receipt, m_s.clock.monotonicMs() + 1500);
            co_await handleVerification(r, QStringLiteral("ax_selected_text"), outcome, false);
            co_return;
        }
        // A write answered as failed may still have changed the field (a
        // text the application took in its own way): it is verified as a
        // write, and never pasted again, which would give the text twice.
        const ElementState after = co_await m_s.accessibility.state(target.element, ElementState::Detail::Text, 1000);
        if (after.value && live.value && *after.value != *live.value) {
            verboseLog(QStringLiteral("[DictationPasteController] the write into %1 was answered as failed, but the "
                                      "field changed; not pasted again")
                           .arg(target.appName.value_or(QStringLiteral("-"))));
            const Outcome outcome = co_await verify(target, receipt, m_s.clock.monotonicMs() + 1500);
            if (outcome.kind == Outcome::Kind::Confirmed)
                co_await handleVerification(r, QStringLiteral("ax_selected_text"), outcome, false);
            else
                co_await finish(r, QStringLiteral("ax_selected_text_unverified"), false, std::nullopt);
            co_return;
        }
    }
    co_await insertWithKeyboard(r, false);
}

bool DictationPasteController::pressKeyFor(const Target &target, KeySender::Key key)
{
    // Keys go to whatever has the focus: only while the target's application
    // is still in front and no take records.
    if (!m_conditions.allowsKeyboardEvents())
        return false;
    const std::optional<RunningApplication> front = m_s.applications.frontmost();
    if (!front || front->pid != target.pid)
        return false;
    if (key == KeySender::Key::Paste && classification::isTerminal(*front))
        key = KeySender::Key::TerminalPaste;
    const bool sent = m_s.keys.press(key);
    m_ownKeysUntilMs = m_s.clock.monotonicMs() + kOwnKeysEchoMs;
    return sent;
}

QCoro::Task<bool> DictationPasteController::focusTarget(const Target &target, qint64 deadlineMs)
{
    for (;;) {
        if (!m_conditions.allowsKeyboardEvents() || !m_s.applications.isRunning(target.pid))
            co_return false;
        const ElementState st = co_await m_s.accessibility.state(target.element, ElementState::Detail::Text, 1000);
        if (!st.exists)
            co_return false;
        if (co_await isTargetFocused(target))
            co_return true;
        if (m_s.clock.monotonicMs() >= deadlineMs)
            co_return false;
        // The field's own window comes to the front first: another window of
        // the same application may be active, and a field of a window in the
        // background cannot take the keyboard focus.
        const std::optional<RunningApplication> front = m_s.applications.frontmost();
        const bool otherWindow = front && front->pid == target.pid && target.application.window
            && front->window != target.application.window;
        if (!front || front->pid != target.pid || otherWindow)
            m_s.applications.activate(target.application);
        if (front && front->pid == target.pid)
            co_await m_s.accessibility.focus(target.element);
        co_await sleep(20);
    }
}

QCoro::Task<void> DictationPasteController::insertWithKeyboard(std::shared_ptr<Running> r, bool isRetry)
{
    if (!m_conditions.allowsKeyboardEvents()) {
        co_await finish(r, QStringLiteral("clipboard_only"), false, std::nullopt);
        co_return;
    }
    const Target target = *r->target;
    const bool focused = co_await focusTarget(target, m_s.clock.monotonicMs() + 1500);
    if (!focused || !m_conditions.allowsKeyboardEvents()) {
        co_await finish(r, QStringLiteral("clipboard_only"), false, std::nullopt);
        co_return;
    }
    if (!isRetry && !r->stillFocused && target.selection) {
        const ElementState st = co_await m_s.accessibility.state(target.element, ElementState::Detail::Text, 1000);
        if (st.value && *st.value == target.selection->value)
            co_await m_s.accessibility.setSelection(target.element, target.selection->range);
    }
    // A terminal's paste key runs each line of what it pastes.
    if (classification::isTerminal(target.application))
        r->text = DictationTextRules::withoutKeyBreaks(r->text);
    // Some fields trim what is pasted (Chromium's address bar): a leading
    // space is typed as a key. The take's first character is typed after it:
    // rich text keeps a space typed at its end as a no-break one (Chromium's
    // contenteditable), and makes it a plain space again only as the next
    // character is typed, never as text is pasted after it.
    const bool spaceTyped = r->text.size() > 1 && r->text.at(0) == QLatin1Char(' ') && !r->text.at(1).isSpace();
    qsizetype lead = 0;
    if (spaceTyped && !r->concealed) {
        lead = r->text.at(1).isHighSurrogate() && r->text.size() > 2 && r->text.at(2).isLowSurrogate() ? 3 : 2;
        // Something is left to paste.
        if (lead >= r->text.size())
            lead = 1;
    }
    const QString pasted = r->text.mid(lead);
    const std::optional<QString> clip = m_s.pasteboard.plainText();
    if (!clip || *clip != pasted)
        putOnPasteboard(pasted, r->concealed);
    const ElementState before = co_await m_s.accessibility.state(target.element, ElementState::Detail::Text, 1000);
    const std::optional<verification::Receipt> receipt = verification::makeReceipt(r->text, before, target);
    const bool inFront = co_await isTargetFocused(target);
    if (pasted != r->text && !(inFront && m_conditions.allowsKeyboardEvents() && m_s.keys.type(r->text.left(lead))))
        putOnPasteboard(r->text, r->concealed); // the space goes with the paste after all
    if (inFront && pressKeyFor(target, KeySender::Key::Paste)) {
        const Outcome outcome = co_await verify(target, receipt, m_s.clock.monotonicMs() + 1500);
        // The paste has been taken (or will not be): the clipboard holds the
        // whole text again, unless something else was copied meanwhile.
        if (pasted != r->text && m_s.pasteboard.plainText() == pasted)
            putOnPasteboard(r->text, r->concealed);
        co_await handleVerification(r, isRetry ? QStringLiteral("cmd_v_retry") : QStringLiteral("cmd_v_focused"),
                                    outcome, isRetry);
        co_return;
    }
    co_await finish(r, QStringLiteral("clipboard_only"), false, std::nullopt);
}

QCoro::Task<Outcome> DictationPasteController::verify(const Target &target,
                                                      std::optional<verification::Receipt> receipt, qint64 deadlineMs)
{
    if (!receipt)
        co_return Outcome{};
    std::optional<QString> last;
    for (;;) {
        const ElementState st = co_await m_s.accessibility.state(target.element, ElementState::Detail::Text, 1000);
        if (!st.exists || !st.value) {
            last.reset();
        } else if (last && *st.value == *last && !receipt->requiredCaret) {
            // nothing changed since the last reading
        } else {
            if (verification::isConfirmed(st, *receipt, target))
                co_return Outcome{Outcome::Kind::Confirmed, *st.value};
            last = st.value;
        }
        if (deadlineMs > m_s.clock.monotonicMs()) {
            co_await sleep(5);
            continue;
        }
        if (!last || receipt->requiredCaret)
            co_return Outcome{};
        if (verification::lightNormalized(*last) == verification::lightNormalized(receipt->before))
            co_return Outcome{Outcome::Kind::Unchanged, {}};
        co_return Outcome{};
    }
}

QCoro::Task<void> DictationPasteController::handleVerification(std::shared_ptr<Running> r, QString method,
                                                               Outcome outcome, bool isRetry)
{
    switch (outcome.kind) {
    case Outcome::Kind::Inconclusive:
        co_await finish(r, method + QStringLiteral("_unverified"), false, std::nullopt);
        co_return;
    case Outcome::Kind::Unchanged:
        // Keys reach the field with the keyboard focus: pasted again only when that is the field read back.
        if (!isRetry && characterCount(r->text) <= 1500
            && (!method.startsWith(QLatin1String("cmd_v")) || co_await isTargetFocused(*r->target))) {
            verboseLog(QStringLiteral("[DictationPasteController] %1 left %2 unchanged; pasting again with Ctrl+V")
                           .arg(method, r->target->appName.value_or(QStringLiteral("-"))));
            co_await insertWithKeyboard(r, true);
        } else {
            co_await finish(r, method + QStringLiteral("_unconfirmed"), false, std::nullopt);
        }
        co_return;
    case Outcome::Kind::Confirmed:
        break;
    }
    const Target target = *r->target;
    if (r->request.pressReturn) {
        if (m_conditions.allowsKeyboardEvents() && co_await isTargetFocused(target)
            && pressKeyFor(target, KeySender::Key::Return)) {
            co_await finish(r, method + QStringLiteral("+return"), true, outcome.value);
            co_return;
        }
        co_await finish(r, method, true, std::nullopt);
        co_return;
    }
    Q_EMIT manualPasteConfirmed(target);
    co_await finish(r, method, true, std::nullopt);
}

QCoro::Task<void> DictationPasteController::finish(std::shared_ptr<Running> r, QString method, bool skipDelay,
                                                   std::optional<QString> returnValue)
{
    QPointer<DictationPasteController> self(this);
    QString role = QStringLiteral("none");
    if (r->target) {
        const ElementState st = co_await m_s.accessibility.state(r->target->element, ElementState::Detail::Text, 1000);
        if (!self)
            co_return;
        if (st.exists && !st.role.isEmpty())
            role = st.role;
    }
    const double elapsedMs = double(m_s.clock.monotonicMs() - r->startMs);
    QVariantMap d;
    d.insert(QStringLiteral("paste_ms"), qint64(std::llround(elapsedMs)));
    d.insert(QStringLiteral("target_source"), r->targetSource);
    d.insert(QStringLiteral("focus_role"), role);
    d.insert(QStringLiteral("keyboard_insertion"), r->target ? r->target->prefersKeyboardInsertion : false);
    d.insert(QStringLiteral("chromium_app"),
             r->target && m_s.applications.isRunning(r->target->pid)
                 && classification::isChromiumApp(r->target->application));
    m_diagnostics = d;
    const std::optional<QString> appName = r->target ? r->target->appName : r->keyboardOnlyApp;
    m_lastInsertionApplication = r->target ? std::optional(r->target->application) : r->keyboardOnlyWindow;
    if (r->request.completion)
        r->request.completion(method, appName);
    if (!self)
        co_return;
    verboseLog(QStringLiteral("[DictationPasteController] method=%1 app=%2 chars=%3 elapsed_ms=%4")
                   .arg(method, appName.value_or(QStringLiteral("-")))
                   .arg(characterCount(r->text))
                   .arg(double(m_s.clock.monotonicMs() - r->startMs), 0, 'f', 1));
    Q_EMIT insertionFinished(method);

    if (method.endsWith(QLatin1String("+return")) && r->target && returnValue) {
        const qint64 deadline = m_s.clock.monotonicMs() + 50;
        QString expected = *returnValue;
        expected.replace(QChar(0x00A0), QLatin1Char(' '));
        for (;;) {
            const ElementState st = co_await m_s.accessibility.state(r->target->element, ElementState::Detail::Text,
                                                                     1000);
            if (!self)
                co_return;
            if (!st.value)
                break;
            QString now = *st.value;
            now.replace(QChar(0x00A0), QLatin1Char(' '));
            if (now != expected || m_s.clock.monotonicMs() >= deadline)
                break;
            co_await sleep(2);
        }
        co_await sleep(0);
    } else {
        co_await sleep(skipDelay ? 0 : 200);
    }
    m_busy = false;
    drainQueue();
}

// ---- a paste made elsewhere -------------------------------------------------

QCoro::Task<void> DictationPasteController::watchPaste(QString text, std::function<void()> perform)
{
    const std::optional<RunningApplication> front = m_s.applications.frontmost();
    if (!front || front->pid == m_s.ownPid) {
        perform();
        co_return;
    }
    const std::optional<FocusedElement> f = co_await m_s.accessibility.focusedElement(front->pid, 1000);
    if (!f || !f->element) {
        perform();
        co_return;
    }
    const ElementState st = co_await m_s.accessibility.state(f->element, ElementState::Detail::Full, 1000);
    if (st.secure) {
        perform();
        co_return;
    }
    Target t;
    t.element = f->element;
    t.pid = front->pid;
    t.application = *front;
    if (!front->name.isEmpty())
        t.appName = front->name;
    t.prefersKeyboardInsertion = classification::prefersKeyboardInsertion(*front, st.inWebContent);
    t.window = st.window ? st.window : f->focusedWindow;
    const std::optional<verification::Receipt> receipt = verification::makeReceipt(text, st, t);
    perform();
    QPointer<DictationPasteController> self(this);
    const Outcome outcome = co_await verify(t, receipt, m_s.clock.monotonicMs() + 1500);
    if (self && outcome.kind == Outcome::Kind::Confirmed)
        Q_EMIT self->manualPasteConfirmed(t);
}

#include "moc_DictationPasteController.cpp"
