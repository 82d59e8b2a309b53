// The insertion controller's focus tracking: which field of which
// application the user is typing in, read as the focus moves (or on a tick),
// and the destination of a take read from the window in front.

#include "insertion/DictationPasteController.h"

#include "insertion/AppClassification.h"
#include "insertion/BrowserPage.h"

#include "foundation/DetachedTask.h"
#include "foundation/FileLog.h"

#include "platform/Clock.h"
#include "platform/desktop/FocusEvents.h"

#include <QPointer>

#include <cmath>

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

namespace {
QString trimmedCut(const QString &s)
{
    return s.trimmed().left(200);
}

} // namespace

std::optional<SelectionSnapshot> DictationPasteController::snapshotOf(const ElementState &st)
{
    if (!st.exists || !st.value || !st.selection)
        return std::nullopt;
    const TextRange r = *st.selection;
    const qint64 n = st.value->size();
    if (r.location < 0 || r.length < 0 || r.location > n || n - r.location < r.length)
        return std::nullopt;
    return SelectionSnapshot{*st.value, r};
}

namespace {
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
    const bool terminal = KeyDestination::isTerminalElement(st);
    // An editor or terminal known by its class whose focused element is no
    // text field (Emacs's GTK build shows its frame's panel) takes typed text
    // as one that shows no element does.
    const bool byClass = !terminal && KeyDestination::takesTypedTextByClass(*front, st);
    // Another element that is no text field: the window's typing and clicks
    // tell whether it takes text (a surface it draws itself) or holds none
    // (a control).
    const bool other = st.exists && !st.secure && !KeyDestination::isTextInput(st) && !terminal && !byClass;
    m_textInputFocused = st.exists && (st.secure || KeyDestination::isTextInput(st) || terminal || byClass);
    // An element that could not be read is read again before anything counts.
    if (st.exists)
        settleTyping(*front, terminal || byClass || other);
    if (other) {
        if (!following)
            co_return;
        followTyping(*front).controlFocused = KeyDestination::isControl(st);
        if (!KeyDestination::isControl(st) && takesTypedText(*front, false)) {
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
    if (!KeyDestination::isTextInput(st))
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
                    settleTyping(*front, !st.secure && !KeyDestination::isTextInput(st));
                if (st.exists && st.secure) {
                    m_lastTarget.reset();
                    m_lastKeyboardWindow.reset();
                } else if (KeyDestination::isTextInput(st)) {
                    m_lastTarget = targetOf(f, st);
                    m_lastKeyboardWindow.reset();
                    focusedState = std::make_shared<const ElementState>(st);
                    if (m_windowTyping)
                        forgetWindowTyping(QStringLiteral("a readable field in front"));
                } else if (KeyDestination::isTerminalElement(st)) {
                    noteTerminalScreen(*front, f.element, &st);
                    followTyping(*front);
                    typedText = true;
                } else if (KeyDestination::takesTypedTextByClass(*front, st)) {
                    followTyping(*front);
                    typedText = true;
                } else if (st.exists) {
                    followTyping(*front).controlFocused = KeyDestination::isControl(st);
                    if (KeyDestination::isControl(st)) {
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
    co_return st.exists && (st.secure || KeyDestination::isTextInput(st) || KeyDestination::isTerminalElement(st));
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
        if (!announced.exists || KeyDestination::isTextInput(announced) || announced.secure
            || KeyDestination::isTerminalElement(announced))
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
