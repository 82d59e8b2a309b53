#include "insertion/DictationPasteController.h"

#include "insertion/AppClassification.h"
#include "insertion/DictationPasteRunning.h"
#include "insertion/TextCount.h"
#include "insertion/core/DictationTextRules.h"
#include "insertion/BrowserPage.h"

#include "foundation/DetachedTask.h"
#include "foundation/FileLog.h"

#include "platform/Clock.h"
#include "platform/SchedulerSleep.h"
#include "platform/desktop/FocusEvents.h"

#include <QPointer>

#include <cmath>

using verification::Outcome;

namespace {

QString trimmedCut(const QString &s)
{
    return s.trimmed().left(200);
}

} // namespace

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

// ---- focus tracking ---------------------------------------------------------

namespace {
// The tracking tick where nothing announces focus changes.
constexpr qint64 kFocusTickMs = 100;
// After an announcement: the announcements of one change (focus, caret,
// window) come together and make one reading.
constexpr qint64 kFocusAnnouncementMs = 40;
// An application in front whose focused element could not be read is asked
// again at this pace, since it may expose one without announcing it (a
// browser asked for its accessibility tree), a few times after each
// announcement: a panel or a desktop without any focused element is left
// alone until the next one.
constexpr qint64 kUnsettledFocusMs = 1000;
constexpr int kUnsettledFocusReadings = 5;
} // namespace

void DictationPasteController::startTracking()
{
    if (m_tracking)
        return;
    m_tracking = true;
    if (FocusEvents *events = m_s.focusEvents) {
        connect(events, &FocusEvents::changed, this, [this] {
            m_focusMoved = true;
            m_unsettledReadings = 0;
            scheduleReading(kFocusAnnouncementMs);
        });
        connect(events, &FocusEvents::availabilityChanged, this, [this] { scheduleReading(kFocusTickMs); });
    }
    scheduleReading(kFocusTickMs);
}

bool DictationPasteController::focusAnnounced() const
{
    return m_s.focusEvents && m_s.focusEvents->isAvailable();
}

void DictationPasteController::scheduleReading(qint64 delayMs)
{
    const qint64 due = m_s.clock.monotonicMs() + delayMs;
    if (m_trackingTimer) {
        if (m_readingDueMs <= due)
            return;
        m_s.scheduler.cancel(m_trackingTimer);
    }
    m_readingDueMs = due;
    m_trackingTimer = m_s.scheduler.schedule(delayMs, this, [this] {
        m_trackingTimer = 0;
        readFocus();
    });
}

void DictationPasteController::readFocus()
{
    // Without announcements the tick keeps its pace whatever the reading takes.
    if (!focusAnnounced())
        scheduleReading(kFocusTickMs);
    // A reading still under way (a slow application) is not stacked up; an
    // announcement meanwhile makes another one after it.
    // A window that came to the front is followed at once, also while a
    // reading of another is still under way.
    const std::optional<RunningApplication> front = m_s.applications.frontmost();
    noteFront(front);
    followUnreadFront(front);
    if (m_tickRunning)
        return;
    m_tickRunning = true;
    m_focusMoved = false;
    startDetached(
        [](DictationPasteController *self) -> QCoro::Task<void> {
            QPointer<DictationPasteController> guard(self);
            co_await self->rememberFocusedField(200);
            if (guard) {
                guard->m_tickRunning = false;
                guard->afterReading();
            }
        }(this),
        QStringLiteral("[DictationPasteController] focus tracking"));
}

void DictationPasteController::afterReading()
{
    if (!focusAnnounced())
        return;
    if (m_focusMoved)
        scheduleReading(kFocusAnnouncementMs);
    else if (m_readAgainMs > 0 && m_unsettledReadings++ < kUnsettledFocusReadings)
        scheduleReading(m_readAgainMs);
    // Otherwise nothing runs until the desktop announces a change.
}

void DictationPasteController::requestAccessibility(const RunningApplication &app, bool missingFocus)
{
    auto it = m_requests.find(app.pid);
    if (it == m_requests.end() || !m_s.applications.isRunning(it->app.pid)) {
        for (auto r = m_requests.begin(); r != m_requests.end();)
            r = m_s.applications.isRunning(r.key()) ? std::next(r) : m_requests.erase(r);
        AccessibilityRequest record;
        record.app = app;
        record.supported = classification::isChromiumApp(app);
        it = m_requests.insert(app.pid, record);
    }
    AccessibilityRequest record = *it;
    if (!record.supported)
        return;
    const double now = uptimeSeconds();
    const bool never = std::isinf(record.lastAsked);
    if (!(never || (missingFocus && now - record.lastAsked >= 3.0)))
        return;
    const int error = m_s.accessibility.requestTree(app.pid);
    if (!never) {
        ++record.retries;
        if (record.retries <= 3)
            verboseLog(
                QStringLiteral("[DictationPasteController] %1 exposed no focused element; asked for its accessibility "
                               "tree again (AXError %2)")
                    .arg(app.name.isEmpty() ? QStringLiteral("-") : app.name)
                    .arg(error));
    }
    record.lastAsked = now;
    m_requests.insert(app.pid, record);
}

QCoro::Task<std::optional<DictationPasteController::Focused>> DictationPasteController::focusedElement(int timeoutMs)
{
    const std::optional<RunningApplication> front = m_s.applications.frontmost();
    if (!front || front->pid == m_s.ownPid)
        co_return std::nullopt;
    requestAccessibility(*front, false);
    const std::optional<FocusedElement> found = co_await m_s.accessibility.focusedElement(front->pid, timeoutMs);
    if (!found || !found->element) {
        requestAccessibility(*front, true);
        co_return std::nullopt;
    }
    auto it = m_requests.find(front->pid);
    if (it != m_requests.end())
        it->retries = 0;
    co_return Focused{found->element, found->focusedWindow, *front};
}

QCoro::Task<std::optional<QString>> DictationPasteController::browserPageHost(const Target &target)
{
    return browserpage::host(m_s.accessibility, target.element, target.application);
}

QCoro::Task<std::optional<QString>> DictationPasteController::frontmostBrowserPageHost()
{
    return browserpage::frontmostHost(m_s.accessibility, m_s.applications, m_s.ownPid);
}

bool DictationPasteController::takesTypedTextByClass(const RunningApplication &front, const ElementState &state)
{
    return state.exists && !state.secure && !isTextInput(state)
        && (classification::isKeyboardEditor(front) || classification::isTerminal(front));
}

bool DictationPasteController::isTerminalElement(const ElementState &state)
{
    return state.exists && state.role == QLatin1String("terminal");
}

bool DictationPasteController::isControl(const ElementState &state)
{
    // The elements that stand for a surface the application draws itself
    // (a spreadsheet's grid, an editor's canvas, an office document's
    // window): an input may be there though none shows. A web page's
    // document focused is read whole: no field of it has the focus.
    static const QStringList surfaces{QStringLiteral("panel"),
                                      QStringLiteral("filler"),
                                      QStringLiteral("canvas"),
                                      QStringLiteral("drawing area"),
                                      QStringLiteral("frame"),
                                      QStringLiteral("window"),
                                      QStringLiteral("unknown"),
                                      QStringLiteral("scroll pane"),
                                      QStringLiteral("viewport"),
                                      QStringLiteral("document text"),
                                      QStringLiteral("embedded"),
                                      QStringLiteral("application"),
                                      QStringLiteral("redundant object"),
                                      QStringLiteral("invalid"),
                                      QString()};
    return state.exists && !isTextInput(state) && !isTerminalElement(state) && !surfaces.contains(state.role);
}

bool DictationPasteController::isTextInput(const ElementState &state)
{
    if (!state.exists)
        return false;
    if (!state.selectionWritable && !state.textRole)
        return false;
    return state.enabled.value_or(true);
}

namespace {
std::optional<SelectionSnapshot> snapshotOf(const ElementState &st)
{
    if (!st.exists || !st.value || !st.selection)
        return std::nullopt;
    const TextRange r = *st.selection;
    const qint64 n = st.value->size();
    if (r.location < 0 || r.length < 0 || r.location > n || n - r.location < r.length)
        return std::nullopt;
    return SelectionSnapshot{*st.value, r};
}

QVariantMap describe(const ElementState &st)
{
    QVariantMap info;
    auto put = [&](const char *key, const QString &value) {
        const QString v = trimmedCut(value);
        if (!v.isEmpty())
            info.insert(QLatin1String(key), v);
    };
    put("role", st.role);
    put("role_description", st.roleDescription);
    put("label", st.label);
    put("placeholder", st.placeholder);
    put("help", st.help);
    if (!st.identifier.startsWith(QLatin1String("_NS:")))
        put("identifier", st.identifier);
    return info;
}
} // namespace

QCoro::Task<std::optional<SelectionSnapshot>> DictationPasteController::selectionSnapshot(ElementRef element)
{
    const ElementState st = co_await m_s.accessibility.state(element, ElementState::Detail::Text, 1000);
    co_return snapshotOf(st);
}

QCoro::Task<DictationPasteController::Target> DictationPasteController::makeTarget(const Focused &focused)
{
    const ElementState st = co_await m_s.accessibility.state(focused.element, ElementState::Detail::Full, 1000);
    co_return targetOf(focused, st);
}

DictationPasteController::Target DictationPasteController::targetOf(const Focused &focused,
                                                                    const ElementState &st) const
{
    Target t;
    t.element = focused.element;
    t.pid = focused.app.pid;
    t.application = focused.app;
    if (!focused.app.name.isEmpty())
        t.appName = focused.app.name;
    const bool known = m_lastTarget && m_lastTarget->pid == t.pid && sameElement(m_lastTarget->element, t.element);
    if (known)
        t.prefersKeyboardInsertion = m_lastTarget->prefersKeyboardInsertion;
    else
        t.prefersKeyboardInsertion = classification::prefersKeyboardInsertion(focused.app, st.inWebContent);
    // A text-only reading has no window: the remembered field's is kept.
    if (st.window)
        t.window = st.window;
    else if (known && m_lastTarget->window)
        t.window = m_lastTarget->window;
    else
        t.window = focused.focusedWindow;
    t.selection = snapshotOf(st);
    return t;
}

QCoro::Task<void> DictationPasteController::rememberFocusedField(int timeoutMs)
{
    m_readAgainMs = 0;
    if (!m_s.accessibility.isTrusted()) {
        m_textInputFocused = m_conditions.ownTextInputFocused();
        co_return;
    }
    const std::optional<RunningApplication> front = m_s.applications.frontmost();
    if (front && front->pid == m_s.ownPid) {
        // Nothing to remember: isTextInputFocused() asks this program's own
        // fields at each call.
        m_textInputFocused = m_conditions.ownTextInputFocused();
        co_return;
    }
    if (!front) {
        m_textInputFocused = false;
        co_return;
    }
    followUnreadFront(front);
    const FocusedReading reading = co_await readFocusedOfFront(*front, timeoutMs);
    const bool following = m_conditions.isTrackingEnabled();
    if (!reading.focused) {
        settleTyping(*front, true);
        m_readAgainMs = kUnsettledFocusMs;
        // Nothing to read there: the window's typing tells whether it takes text.
        if (following)
            followTyping(*front);
        m_textInputFocused = takesTypedText(*front, false);
        if (m_textInputFocused)
            rememberKeyboardWindow(*front);
        co_return;
    }
    const Focused f{reading.focused->element, reading.focused->focusedWindow, *front};
    const ElementState &st = reading.state;
    const bool terminal = isTerminalElement(st);
    // An editor or terminal known by its class whose focused element is no
    // text field (Emacs's GTK build shows its frame's panel) takes typed text
    // as one that shows no element does.
    const bool byClass = !terminal && takesTypedTextByClass(*front, st);
    // Another element that is no text field: the window's typing and clicks
    // tell whether it takes text (a surface it draws itself) or holds none
    // (a control).
    const bool other = st.exists && !st.secure && !isTextInput(st) && !terminal && !byClass;
    m_textInputFocused = st.exists && (st.secure || isTextInput(st) || terminal || byClass);
    // An element that could not be read is read again before anything counts.
    if (st.exists)
        settleTyping(*front, terminal || byClass || other);
    if (other) {
        if (!following)
            co_return;
        followTyping(*front).controlFocused = isControl(st);
        if (!isControl(st) && takesTypedText(*front, false)) {
            m_textInputFocused = true;
            rememberKeyboardWindow(*front);
        }
        co_return;
    }
    if (byClass) {
        if (following)
            followTyping(*front);
        rememberKeyboardWindow(*front);
        co_return;
    }
    if (terminal) {
        noteTerminalScreen(*front, f.element);
        if (following)
            followTyping(*front);
        rememberKeyboardWindow(*front);
        co_return;
    }
    // An insertion under way moves the focus itself; and tracking may be off.
    if (m_busy || !m_conditions.isTrackingEnabled()) {
        m_readAgainMs = kUnsettledFocusMs;
        co_return;
    }
    if (!st.exists) {
        m_readAgainMs = kUnsettledFocusMs;
        co_return;
    }
    if (st.secure) {
        m_lastTarget.reset();
        m_lastFieldInfo.reset();
        m_lastKeyboardWindow.reset();
        co_return;
    }
    if (!isTextInput(st))
        co_return;
    // A field that can be read is in front: no window's typing stands for it.
    if (m_windowTyping)
        forgetWindowTyping(QStringLiteral("a readable field in front"));
    m_lastKeyboardWindow.reset();
    // The same field again (the usual tick): only its text and selection are
    // read anew; the rest of the target and its description stay.
    if (m_lastTarget && m_lastTarget->pid == f.app.pid && sameElement(m_lastTarget->element, f.element)) {
        m_lastTarget->selection = snapshotOf(st);
        co_return;
    }
    // Read in full with the focus, unless the field was the remembered one
    // then and another was remembered meanwhile.
    ElementState full = st;
    if (!reading.full)
        full = co_await m_s.accessibility.state(f.element, ElementState::Detail::Full, timeoutMs);
    if (!full.exists) {
        m_readAgainMs = kUnsettledFocusMs;
        co_return;
    }
    m_lastTarget = targetOf(f, full);
    const QVariantMap info = describe(full);
    m_lastFieldInfo = info.isEmpty() ? std::nullopt : std::optional<QVariantMap>(info);
}

QCoro::Task<FocusedReading> DictationPasteController::readFocusedOfFront(const RunningApplication &front, int timeoutMs)
{
    requestAccessibility(front, false);
    // The field remembered last needs only its text and selection anew;
    // another one is read whole, in the same reading.
    const ElementRef known = m_lastTarget && m_lastTarget->pid == front.pid ? m_lastTarget->element : ElementRef();
    FocusedReading reading = co_await m_s.accessibility.readFocused(front.pid, known, timeoutMs);
    if (!reading.focused || !reading.focused->element) {
        requestAccessibility(front, true);
        reading.focused.reset();
        co_return reading;
    }
    auto it = m_requests.find(front.pid);
    if (it != m_requests.end())
        it->retries = 0;
    co_return reading;
}

QCoro::Task<DictationPasteController::Destination> DictationPasteController::currentDestination()
{
    std::shared_ptr<const ElementState> focusedState;
    qint64 frontWithoutAccessibility = 0;
    // The window in front may hold a text input of its own that cannot be
    // read: no field remembered in another application stands for it.
    bool frontMayHoldInput = false;
    std::optional<RunningApplication> readFront;
    if (!m_busy && m_conditions.isTrackingEnabled() && m_s.accessibility.isTrusted()) {
        const std::optional<RunningApplication> front = m_s.applications.frontmost();
        noteFront(front);
        if (front && front->pid != m_s.ownPid) {
            readFront = front;
            const FocusedReading reading = co_await readFocusedOfFront(*front, 1000);
            // A window in front whose text cannot be read is a text input of
            // its own when it is a terminal or was typed or clicked into
            // since it came to the front (or its last time there): it
            // replaces the remembered field, and takes the text by the
            // keyboard. One nobody typed into may still hold an input (a
            // page not exposed yet, a surface it draws itself): it gets the
            // text when it pastes it, never a field in another application.
            // A control in front (a button, a list) leaves the remembered
            // field as it is, unless the user typed or clicked there.
            bool typedText = false;
            if (reading.focused) {
                const Focused f{reading.focused->element, reading.focused->focusedWindow, *front};
                const ElementState &st = reading.state;
                if (st.exists)
                    settleTyping(*front, !st.secure && !isTextInput(st));
                if (st.exists && st.secure) {
                    m_lastTarget.reset();
                    m_lastKeyboardWindow.reset();
                } else if (isTextInput(st)) {
                    m_lastTarget = targetOf(f, st);
                    m_lastKeyboardWindow.reset();
                    focusedState = std::make_shared<const ElementState>(st);
                    if (m_windowTyping)
                        forgetWindowTyping(QStringLiteral("a readable field in front"));
                } else if (isTerminalElement(st)) {
                    noteTerminalScreen(*front, f.element, &st);
                    followTyping(*front);
                    typedText = true;
                } else if (takesTypedTextByClass(*front, st)) {
                    followTyping(*front);
                    typedText = true;
                } else if (st.exists) {
                    followTyping(*front).controlFocused = isControl(st);
                    if (isControl(st)) {
                        // Keys typed at a control are its own: the text
                        // stays on the clipboard.
                        frontMayHoldInput = typedOrClickedInto(*front);
                    } else {
                        typedText = takesTypedText(*front, false);
                        frontMayHoldInput = !typedText;
                    }
                }
            } else {
                settleTyping(*front, true);
                followTyping(*front);
                typedText = takesTypedText(*front, false);
                frontMayHoldInput = !typedText;
                if (!reading.exposed)
                    frontWithoutAccessibility = front->pid;
            }
            if (typedText) {
                if (m_lastTarget)
                    verboseLog(QStringLiteral("[DictationPasteController] %1 in front takes typed text; the field "
                                              "remembered in %2 is replaced")
                                   .arg(front->name, m_lastTarget->appName.value_or(QStringLiteral("-"))));
                rememberKeyboardWindow(*front);
                frontWithoutAccessibility = front->pid;
            }
        }
    }
    Destination d;
    if (m_lastTarget && !(frontMayHoldInput && readFront && m_lastTarget->pid != readFront->pid))
        d.target = std::make_shared<const Target>(*m_lastTarget);
    else if (m_lastTarget)
        verboseLog(QStringLiteral("[DictationPasteController] %1 in front may hold a text input of its own; the field "
                                  "remembered in %2 is left as it is")
                       .arg(readFront->name, m_lastTarget->appName.value_or(QStringLiteral("-"))));
    if (d.target)
        d.focusedState = focusedState;
    d.frontWithoutAccessibility = frontWithoutAccessibility;
    co_return d;
}

QCoro::Task<bool> DictationPasteController::isTextInputFocusedNow()
{
    const std::optional<RunningApplication> front = m_s.applications.frontmost();
    if (front && front->pid == m_s.ownPid)
        co_return m_conditions.ownTextInputFocused();
    if (!m_s.accessibility.isTrusted())
        co_return false;
    const std::optional<Focused> f = co_await focusedElement(300);
    if (!f)
        co_return false;
    const ElementState st = co_await m_s.accessibility.state(f->element, ElementState::Detail::Text, 300);
    co_return st.exists && (st.secure || isTextInput(st) || isTerminalElement(st));
}

QCoro::Task<bool> DictationPasteController::isTargetFocused(const Target &target)
{
    const std::optional<RunningApplication> front = m_s.applications.frontmost();
    if (!front || front->pid != target.pid)
        co_return false;
    const std::optional<FocusedElement> f = co_await m_s.accessibility.focusedElement(target.pid, 1000);
    if (!f)
        co_return false;
    if (!sameElement(f->element, target.element)) {
        // The focus announced last is no field (an office document's window
        // says it is focused after its paragraph): the target has the keys
        // while it still says it is focused.
        const ElementState announced = co_await m_s.accessibility.state(f->element, ElementState::Detail::Text, 1000);
        if (!announced.exists || isTextInput(announced) || announced.secure || isTerminalElement(announced))
            co_return false;
        const ElementState own = co_await m_s.accessibility.state(target.element, ElementState::Detail::Text, 1000);
        if (!own.exists || !own.focused.value_or(false))
            co_return false;
    }
    if (!target.window || !f->focusedWindow)
        co_return true;
    co_return sameElement(f->focusedWindow, target.window);
}

QCoro::Task<bool> DictationPasteController::isUsable(const Target &target)
{
    if (!m_s.applications.isRunning(target.pid))
        co_return false;
    const ElementState st = co_await m_s.accessibility.state(target.element, ElementState::Detail::Text, 1000);
    co_return st.exists &&st.enabled.value_or(true) && !st.secure;
}

std::optional<QVariantMap> DictationPasteController::focusedFieldInfo() const
{
    if (!m_s.accessibility.isTrusted() || !m_lastTarget || !m_s.applications.isRunning(m_lastTarget->pid))
        return std::nullopt;
    return m_lastFieldInfo;
}

QCoro::Task<std::optional<QVariantMap>> DictationPasteController::readFocusedFieldInfo()
{
    if (!m_s.accessibility.isTrusted() || !m_lastTarget || !(co_await isUsable(*m_lastTarget)))
        co_return std::nullopt;
    const ElementState st = co_await m_s.accessibility.state(m_lastTarget->element, ElementState::Detail::Full, 1000);
    const QVariantMap info = describe(st);
    if (info.isEmpty())
        co_return std::nullopt;
    co_return info;
}

QCoro::Task<std::optional<QString>> DictationPasteController::selectedText(ElementRef element)
{
    co_return co_await m_s.accessibility.selectedText(element);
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
        if (focusedNow && isTerminalElement(focusedState)) {
            noteTerminalScreen(focusedNow->app, focusedNow->element);
            frontOffTheBus = focusedNow->app;
            focusedNow.reset();
        }
        // The focus announced last is no field (an office document's window
        // says it is focused after its paragraph): a field that still says it
        // is focused has the caret.
        if (focusedNow && focusedState.exists && !isTextInput(focusedState) && !focusedState.secure) {
            const std::optional<FocusedElement> field = co_await m_s.accessibility.focusedTextField(focusedNow->app.pid,
                                                                                                    1000);
            if (field && field->element) {
                const ElementState fieldState = co_await m_s.accessibility.state(field->element,
                                                                                 ElementState::Detail::Text, 1000);
                if (fieldState.exists && (fieldState.secure || isTextInput(fieldState))) {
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
        if (focusedNow && focusedState.exists && !focusedState.secure && isTextInput(focusedState))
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
    const bool otherFocused = focusedNow && focusedState.exists && !focusedState.secure && !isTextInput(focusedState);
    // The window in front may hold an input of its own that cannot be read
    // (off the bus, none focused, a surface it draws itself), or the user
    // typed or clicked at a control there (its own keys): no other window
    // gets the text for it.
    const std::optional<RunningApplication> frontNow = frontOffTheBus ? frontOffTheBus
        : focusedNow                                                  ? std::optional(focusedNow->app)
                                                                      : m_s.applications.frontmost();
    const bool frontMayHoldInput = trusted && frontNow && frontNow->pid != m_s.ownPid
        && (!focusedNow || (otherFocused && (!isControl(focusedState) || typedOrClickedInto(focusedNow->app))));
    const bool keyboardWindowInFront = m_lastKeyboardWindow && frontNow && m_lastKeyboardWindow->pid == frontNow->pid
        && m_lastKeyboardWindow->window == frontNow->window;
    // No field to read in front, and the user typed last into a window whose
    // text cannot be read: that window gets the text, as a remembered field.
    if (!r->target && m_lastKeyboardWindow && (!frontMayHoldInput || keyboardWindowInFront)) {
        const bool done = co_await insertIntoKeyboardWindow(r);
        if (done)
            co_return;
    }
    if (!r->target && otherFocused && !isControl(focusedState)) {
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
    // Some fields trim what is pasted (Chromium's address bar): a leading space is typed as a key.
    const bool spaceTyped = r->text.size() > 1 && r->text.at(0) == QLatin1Char(' ') && !r->text.at(1).isSpace();
    const QString pasted = spaceTyped && !r->concealed ? r->text.mid(1) : r->text;
    const std::optional<QString> clip = m_s.pasteboard.plainText();
    if (!clip || *clip != pasted)
        putOnPasteboard(pasted, r->concealed);
    const ElementState before = co_await m_s.accessibility.state(target.element, ElementState::Detail::Text, 1000);
    const std::optional<verification::Receipt> receipt = verification::makeReceipt(r->text, before, target);
    const bool inFront = co_await isTargetFocused(target);
    if (pasted != r->text && !(inFront && m_conditions.allowsKeyboardEvents() && m_s.keys.type(r->text.left(1))))
        putOnPasteboard(r->text, r->concealed); // the space goes with the paste after all
    if (inFront && pressKeyFor(target, KeySender::Key::Paste)) {
        const Outcome outcome = co_await verify(target, receipt, m_s.clock.monotonicMs() + 1500);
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
