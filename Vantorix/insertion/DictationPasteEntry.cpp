#include "insertion/DictationPasteEntry.h"

#include "insertion/AppClassification.h"
#include "insertion/AutoEnterLog.h"
#include "insertion/CursorTagging.h"
#include "insertion/TextCount.h"
#include "pipeline/ContentViewModel.h"

#include "insertion/AppSettings.h"
#include "foundation/DetachedTask.h"
#include "foundation/FileLog.h"

#include "platform/Clock.h"
#include "platform/SchedulerSleep.h"

#include "platform/KeyNames.h"

#include <QCoreApplication>
#include <QThread>

namespace {
const QString kClipboardOnly = QStringLiteral("clipboard_only");

// The keys that paste here: Ctrl+V, and Ctrl+Shift+V in a terminal.
QString dictationPasteKeys(bool terminal)
{
    return terminal ? keynames::chord({keynames::control(), keynames::shift(), QStringLiteral("V")})
                    : keynames::chord({keynames::control(), QStringLiteral("V")});
}

// In a terminal the paste key is Ctrl+Shift+V (Ctrl+V types a control character there).
QString textCopiedToast(bool terminal = false)
{
    return QStringLiteral("Text copied. Focus a text field and press %1 to paste.").arg(dictationPasteKeys(terminal));
}
} // namespace

DictationPasteEntry::DictationPasteEntry(Services services, ContentViewModel *viewModel, QObject *parent)
    : QObject(parent), m_s(services), m_vm(viewModel), m_nextStackedPasteAt(services.clock.monotonicMs())
{}

bool DictationPasteEntry::isTextInputFocused() const
{
    return m_s.controller.isTextInputFocused();
}

bool DictationPasteEntry::captureRunning() const
{
    return m_vm && (m_vm->isRecording() || m_vm->take().isStartingRecording);
}

bool DictationPasteEntry::captureActive() const
{
    return m_vm && m_vm->stackOverlappingRecordings() && captureRunning();
}

std::optional<QString> DictationPasteEntry::frontmostName() const
{
    const std::optional<RunningApplication> front = m_s.applications.frontmost();
    if (!front || front->name.isEmpty())
        return std::nullopt;
    return front->name;
}

std::optional<PasteDestination> DictationPasteEntry::rememberedDestination() const
{
    PasteDestination d;
    if (m_s.controller.lastTarget())
        d.target = std::make_shared<const PasteTarget>(*m_s.controller.lastTarget());
    return d;
}

void DictationPasteEntry::paste(const QString &text)
{
    if (QThread::currentThread() != thread()) {
        QPointer<DictationPasteEntry> self(this);
        QMetaObject::invokeMethod(
            this,
            [self, text] {
                if (self)
                    self->paste(text);
            },
            Qt::QueuedConnection);
        return;
    }
    Q_EMIT pasteRequested(text);
    if (captureActive()) {
        verboseLog(QStringLiteral("[DictationPasteEntry] Capture active — deferring paste of %1 chars")
                       .arg(characterCount(text)));
        std::optional<PasteDestination> destination;
        if (m_s.settings.pasteToLastInput())
            destination = rememberedDestination();
        m_vm->queuePaste({text, destination});
        return;
    }
    if (!m_s.accessibility.isTrusted()) {
        verboseLog(QStringLiteral("Accessibility permissions not granted. Text copied to clipboard."));
        m_s.pasteboard.writeTypedText(text);
        if (m_vm)
            m_vm->recordPasteTriggered(frontmostName(), characterCount(text), kClipboardOnly, false);
        QPointer<DictationPasteEntry> self(this);
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (self)
                    Q_EMIT self->accessibilityHelpRequested();
            },
            Qt::QueuedConnection);
        return;
    }
    {
        QPointer<DictationPasteEntry> self(this);
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (self)
                    Q_EMIT self->accessibilityConfirmed();
            },
            Qt::QueuedConnection);
    }
    if (m_s.ownTextInput.isFocused() && (!m_vm || m_vm->take().queuedPasteResults.isEmpty())) {
        // After the caller (the transcript's routing) has returned.
        QPointer<DictationPasteEntry> self(this);
        QMetaObject::invokeMethod(
            this,
            [self, text] {
                if (self)
                    self->typeIntoOwnTextInput(text);
            },
            Qt::QueuedConnection);
        return;
    }
    if (m_vm && !m_vm->take().queuedPasteResults.isEmpty()) {
        const std::optional<QString> appName = frontmostName();
        const QList<ContentViewModel::QueuedPaste> queued = m_vm->takeQueuedPastes();
        for (const ContentViewModel::QueuedPaste &q : queued)
            scheduleStackedPaste(q.text, appName, q.destination);
        scheduleStackedPaste(text, appName, std::nullopt);
        return;
    }
    // The insertion reads the application in front itself.
    if (m_s.settings.pasteToLastInput()) {
        insertText(text, std::nullopt);
        return;
    }
    const std::optional<QString> appName = frontmostName();
    if (m_vm && cursortagging::isEditor(appName)) {
        const cursortagging::Detection found = cursortagging::detect(text);
        if (!found.kept.isEmpty()) {
            verboseLog(QStringLiteral("[DictationPasteEntry] Cursor active with %1 @filename references (%2 skipped as "
                                      "framework brand names) — using simulated typing")
                           .arg(found.kept.size())
                           .arg(found.skipped));
            typeCursorTagged(text, found.kept, appName);
            return;
        }
        simplePaste(text, appName);
        return;
    }
    verboseLog(QStringLiteral("[DictationPasteEntry] CURSOR NOT ACTIVE or NO REGEX — using simplePaste"));
    simplePaste(text, appName);
}

void DictationPasteEntry::typeCursorTagged(const QString &text, const QList<cursortagging::Match> &matches,
                                           const std::optional<QString> &appName)
{
    startDetached(runCursorTagged(text, matches, appName), QStringLiteral("[DictationPasteEntry] cursor tagging"));
}

QCoro::Task<void> DictationPasteEntry::runCursorTagged(QString text, QList<cursortagging::Match> matches,
                                                       std::optional<QString> appName)
{
    using cursortagging::Step;
    QPointer<DictationPasteEntry> self(this);
    const QList<cursortagging::Segment> segments = cursortagging::segments(text, matches);
    if (verboseLoggingEnabled()) {
        verboseLog(QStringLiteral("[DictationPasteEntry] Cursor tagging: %1 segments from text: '%2'")
                       .arg(segments.size())
                       .arg(text));
        for (int i = 0; i < segments.size(); ++i)
            verboseLog(QStringLiteral("[DictationPasteEntry]   segment[%1]: isFileTag=%2, text='%3'")
                           .arg(i)
                           .arg(segments[i].isFileTag ? QStringLiteral("YES") : QStringLiteral("NO"))
                           .arg(segments[i].text));
    }
    const std::optional<RunningApplication> front = m_s.applications.frontmost();
    const qint64 startPid = front ? front->pid : 0;
    const std::optional<QString> url = co_await m_s.controller.frontmostBrowserPageHost();
    if (!self)
        co_return;
    const AutoEnterDecision decision = m_s.settings.autoEnterDecision(text, appName, url);
    const bool send = decision.kind == AutoEnterDecision::Kind::Submit;
    Q_EMIT insertionBegan();

    const qint64 start = m_s.clock.monotonicMs();
    bool finished = false;
    for (const Step &step : cursortagging::schedule(segments, send)) {
        const qint64 wait = start + step.atMs - m_s.clock.monotonicMs();
        if (wait > 0)
            co_await SchedulerSleep{m_s.scheduler, wait, this};
        if (step.kind == Step::Kind::Finish) {
            Q_EMIT pasteSucceeded();
            autoenter::logDecision(decision);
            if (m_vm)
                m_vm->recordPasteTriggered(appName, characterCount(text), QStringLiteral("cursor_tagging"), send);
            Q_EMIT insertionEnded();
            finished = true;
            continue;
        }
        // Every key goes to whatever has the focus: only into the editor the
        // run began in, and never while a take records.
        bool safe = stillSafe(startPid);
        // A character the keyboard layout cannot type ends the keys there too;
        // the rest of the text, from that character, goes to the clipboard.
        bool typed = true;
        QString untyped;
        if (safe && step.kind == Step::Kind::FileName) {
            verboseLog(QStringLiteral("[DictationPasteEntry] TYPING FILENAME via real keystrokes: ")
                       + segments[step.segment].text);
            const QList<uint> characters = segments[step.segment].text.toUcs4();
            for (int i = 0; safe && i < characters.size(); ++i) {
                if (i > 0) {
                    co_await SchedulerSleep{m_s.scheduler, 15, this};
                    safe = stillSafe(startPid);
                    if (!safe)
                        break;
                }
                const char32_t c = characters[i];
                if (!m_s.keys.type(QString::fromUcs4(&c, 1))) {
                    typed = false;
                    untyped = QString::fromUcs4(reinterpret_cast<const char32_t *>(characters.constData() + i),
                                                characters.size() - i);
                    break;
                }
            }
            if (safe && typed)
                continue;
        }
        if (safe && step.kind == Step::Kind::AtSign) {
            verboseLog(QStringLiteral("[DictationPasteEntry] TYPING @ via real keystroke"));
            if (!m_s.keys.type(QStringLiteral("@"))) {
                typed = false;
                untyped = segments[step.segment].text;
            } else {
                continue;
            }
        }
        if (!safe || !typed) {
            if (finished) {
                verboseLog(QStringLiteral("[DictationPasteEntry] focus moved before Return; Return not pressed"));
                co_return;
            }
            // What is not typed yet stays on the clipboard.
            QString rest = typed ? segments[step.segment].text : untyped;
            for (int i = step.segment + 1; i < segments.size(); ++i)
                rest += segments[i].text;
            if (typed)
                verboseLog(QStringLiteral("[DictationPasteEntry] focus moved or a take started during cursor "
                                          "tagging; the rest of the text left on the clipboard"));
            else
                verboseLog(QStringLiteral("[DictationPasteEntry] the keyboard layout cannot type \"%1\"; the rest of "
                                          "the text left on the clipboard")
                               .arg(untyped.left(1)));
            m_s.pasteboard.writeTypedText(rest);
            if (m_vm)
                m_vm->recordPasteTriggered(appName, characterCount(text), kClipboardOnly, false);
            showInfoToast(textCopiedToast());
            Q_EMIT insertionEnded();
            co_return;
        }
        switch (step.kind) {
        case Step::Kind::AtSign:
        case Step::Kind::FileName:
            break;
        case Step::Kind::Tab:
            verboseLog(QStringLiteral("[DictationPasteEntry] PRESSING TAB to confirm selection"));
            m_s.keys.press(KeySender::Key::Tab);
            break;
        case Step::Kind::Paste:
            verboseLog(QStringLiteral("[DictationPasteEntry] PASTING PLAIN TEXT via Ctrl+V"));
            m_s.pasteboard.writeTypedText(segments[step.segment].text);
            m_s.keys.press(KeySender::Key::Paste);
            break;
        case Step::Kind::Return:
            m_s.keys.press(KeySender::Key::Return);
            break;
        case Step::Kind::Finish:
            break;
        }
    }
}

void DictationPasteEntry::drainDeferredPastes()
{
    if (!m_vm || m_vm->take().queuedPasteResults.isEmpty())
        return;
    const std::optional<QString> appName = frontmostName();
    const QList<ContentViewModel::QueuedPaste> queued = m_vm->takeQueuedPastes();
    verboseLog(QStringLiteral("[DictationPasteEntry] Draining %1 deferred paste(s)").arg(queued.size()));
    for (const ContentViewModel::QueuedPaste &q : queued)
        scheduleStackedPaste(q.text, appName, q.destination);
}

void DictationPasteEntry::scheduleStackedPaste(const QString &text, const std::optional<QString> &appName,
                                               std::optional<PasteDestination> destination)
{
    if (!destination && m_s.settings.pasteToLastInput())
        destination = rememberedDestination();
    const qint64 now = m_s.clock.monotonicMs();
    const qint64 start = std::max(now, m_nextStackedPasteAt);
    m_nextStackedPasteAt = start + (m_s.settings.pasteToLastInput() ? 0 : 700);
    m_s.scheduler.schedule(start - now, this, [this, text, appName, destination] {
        requeuePasteIfCaptureStarted(text, appName, destination);
    });
}

void DictationPasteEntry::requeuePasteIfCaptureStarted(const QString &text, const std::optional<QString> &appName,
                                                       std::optional<PasteDestination> destination)
{
    if (captureActive()) {
        verboseLog(QStringLiteral("[DictationPasteEntry] Capture started before stacked paste — requeuing %1 chars")
                       .arg(characterCount(text)));
        m_vm->queuePaste({text, destination});
        return;
    }
    if (destination && m_s.settings.pasteToLastInput()) {
        insertText(text, destination);
        return;
    }
    simplePaste(text, appName);
}

void DictationPasteEntry::insertText(const QString &text, std::optional<PasteDestination> destination)
{
    startDetached(runInsertText(text, std::move(destination)), QStringLiteral("[DictationPasteEntry] insert text"));
}

QCoro::Task<void> DictationPasteEntry::runInsertText(QString text, std::optional<PasteDestination> destination)
{
    QPointer<DictationPasteEntry> self(this);
    if (!destination)
        destination = co_await m_s.controller.currentDestination();
    if (!self)
        co_return;
    std::optional<PasteTarget> target;
    if (destination->target)
        target = *destination->target;
    std::optional<QString> url;
    if (target)
        url = co_await m_s.controller.browserPageHost(*target);
    if (!self)
        co_return;
    const AutoEnterDecision decision = m_s.settings.autoEnterDecision(text, target ? target->appName : std::nullopt,
                                                                      url);
    Q_EMIT insertionBegan();
    DictationPasteController::PendingInsertion request;
    request.text = text;
    request.target = target;
    request.focusedState = destination->focusedState;
    request.frontWithoutAccessibility = destination->frontWithoutAccessibility;
    request.pressReturn = decision.kind == AutoEnterDecision::Kind::Submit;
    const bool terminal = target && classification::isTerminal(target->application);
    request.completion = [self, text, decision, terminal, hasTarget = target.has_value()](
                             const QString &method, const std::optional<QString> &appName) {
        if (!self)
            return;
        // Without a field the keys went to the window in front then, which
        // may have left the front since (typing stopped there); with none,
        // the text is pasted where the user goes next.
        std::optional<RunningApplication> window = self->m_s.controller.lastInsertionApplication();
        if (!hasTarget && !window)
            window = self->m_s.applications.frontmost();
        // A terminal known by its screen rather than its class pasted too.
        self->reportPasteOutcome(method, appName, text, decision,
                                 terminal || method.startsWith(QLatin1String("terminal_paste"))
                                     || (window && classification::isTerminal(*window)),
                                 window && classification::pastesClipboardByNoKey(*window));
    };
    m_s.controller.enqueue(std::move(request));
}

void DictationPasteEntry::showInfoToast(const QString &message)
{
    if (m_vm)
        m_vm->showToastMessage(message, ToastType::Info, 4.0);
}

void DictationPasteEntry::reportPasteOutcome(const QString &method, const std::optional<QString> &appName,
                                             const QString &text, const AutoEnterDecision &decision, bool terminal,
                                             bool noPasteKey)
{
    if (m_vm)
        m_vm->recordPasteTriggered(appName, characterCount(text), method, method.endsWith(QLatin1String("+return")),
                                   m_s.controller.lastPasteDiagnostics());
    // Where no key pastes the clipboard (xterm), the notices name none: the
    // text is pasted in another window.
    const QString press = noPasteKey ? QString() : QStringLiteral("; press %1").arg(dictationPasteKeys(terminal));
    if (method == kClipboardOnly) {
        showInfoToast(textCopiedToast(terminal && !noPasteKey));
    } else if (method == QLatin1String("cmd_v_requested_unconfirmed")) {
        // The window took the text on its paste key, but nothing tells where
        // it went (a page may take a paste outside any field).
        showInfoToast(QStringLiteral("Pasted into %1 with %2, but it couldn't be checked. Your text is also on the "
                                     "clipboard.")
                          .arg(appName.value_or(QStringLiteral("the app")), dictationPasteKeys(false)));
    } else if (method.endsWith(QLatin1String("_unconfirmed"))) {
        showInfoToast(QStringLiteral("Couldn't paste into %1. Your text is on the clipboard%2.")
                          .arg(appName.value_or(QStringLiteral("the app")), press));
    } else if (method.endsWith(QLatin1String("_unverified"))) {
        // Nothing could be read back: the text stays on the clipboard.
        showInfoToast(noPasteKey
                          ? QStringLiteral("Pasted — if nothing appeared, your text is on the clipboard")
                          : QStringLiteral("Pasted — if nothing appeared, press %1").arg(dictationPasteKeys(terminal)));
    } else if (method == QLatin1String("typed_keys_partial")) {
        showInfoToast(QStringLiteral("Typing stopped before the end. Your text is on the clipboard%1.").arg(press));
    } else {
        Q_EMIT pasteSucceeded();
        autoenter::logDecision(decision);
    }
    Q_EMIT insertionEnded();
}

void DictationPasteEntry::typeIntoOwnTextInput(const QString &text)
{
    OwnTextInput &input = m_s.ownTextInput;
    const std::optional<QString> appName = frontmostName();
    Q_EMIT insertionBegan();
    // The field may have lost the focus since the text was routed: then the
    // text stays on the clipboard, as for a field that cannot be reached.
    QString typed = text;
    if (const std::optional<SelectionSnapshot> snap = input.selection())
        typed = m_s.controller.spacedText(text, snap->value, snap->range.location, snap->range.length);
    const bool focused = input.isFocused();
    m_s.pasteboard.writeTypedText(typed, focused && input.isSecret());
    if (focused && input.type(typed)) {
        verboseLog(QStringLiteral("[DictationPasteEntry] Typed %1 chars into this program's focused text input")
                       .arg(characterCount(typed)));
        Q_EMIT pasteSucceeded();
        if (m_vm)
            m_vm->recordPasteTriggered(appName, characterCount(typed), QStringLiteral("own_text_input"), false);
    } else {
        verboseLog(QStringLiteral(
            "[DictationPasteEntry] This program's text input lost the focus; text left on the clipboard"));
        if (m_vm)
            m_vm->recordPasteTriggered(appName, characterCount(typed), kClipboardOnly, false);
        showInfoToast(textCopiedToast());
    }
    Q_EMIT insertionEnded();
}

bool DictationPasteEntry::stillSafe(qint64 startPid) const
{
    if (captureRunning())
        return false;
    const std::optional<RunningApplication> front = m_s.applications.frontmost();
    return front && front->pid == startPid && startPid != m_s.ownPid;
}

void DictationPasteEntry::simplePaste(const QString &text, const std::optional<QString> &appName)
{
    if (m_s.settings.pasteToLastInput()) {
        insertText(text, std::nullopt);
        return;
    }
    startDetached(runSimplePaste(text, appName), QStringLiteral("[DictationPasteEntry] simple paste"));
}

QCoro::Task<void> DictationPasteEntry::runSimplePaste(QString text, std::optional<QString> appName)
{
    QPointer<DictationPasteEntry> self(this);
    const std::optional<RunningApplication> front = m_s.applications.frontmost();
    const qint64 startPid = front ? front->pid : 0;
    const bool terminal = front && classification::isTerminal(*front);
    bool concealed = false;
    if (m_s.accessibility.isTrusted()) {
        if (const auto f = co_await m_s.controller.focusedElement(300)) {
            const ElementState st = co_await m_s.accessibility.state(f->element, ElementState::Detail::Text, 300);
            if (!self)
                co_return;
            concealed = st.exists && st.secure;
            if (const auto snap = co_await m_s.controller.selectionSnapshot(f->element))
                text = m_s.controller.spacedText(text, snap->value, snap->range.location, snap->range.length);
            if (!self)
                co_return;
        }
    }
    m_s.pasteboard.writeTypedText(text, concealed);
    const std::optional<QString> url = co_await m_s.controller.frontmostBrowserPageHost();
    if (!self)
        co_return;
    const AutoEnterDecision decision = m_s.settings.autoEnterDecision(text, appName, url);
    const bool autoEnter = decision.kind == AutoEnterDecision::Kind::Submit;
    Q_EMIT insertionBegan();

    co_await SchedulerSleep{m_s.scheduler, 200, this};
    // The keys would reach whatever has the focus now: only into the
    // application the paste began in, and never while a take records.
    if (!stillSafe(startPid)) {
        verboseLog(
            QStringLiteral("[DictationPasteEntry] focus moved or a take started before the paste; text left on the "
                           "clipboard"));
        if (m_vm)
            m_vm->recordPasteTriggered(appName, characterCount(text), kClipboardOnly, false);
        showInfoToast(textCopiedToast(terminal));
        Q_EMIT insertionEnded();
        co_return;
    }
    const KeySender::Key pasteKey = terminal ? KeySender::Key::TerminalPaste : KeySender::Key::Paste;
    if (autoEnter)
        m_s.keys.press(pasteKey);
    else
        startDetached(m_s.controller.watchPaste(text,
                                                [self, pasteKey, startPid] {
                                                    // The watch reads the field first: the check is made again.
                                                    if (self && self->stillSafe(startPid))
                                                        self->m_s.keys.press(pasteKey);
                                                }),
                      QStringLiteral("[DictationPasteEntry] paste watch"));
    Q_EMIT pasteSucceeded();
    autoenter::logDecision(decision);
    if (m_vm)
        m_vm->recordPasteTriggered(appName, characterCount(text), QStringLiteral("cmd_v"), autoEnter);
    Q_EMIT insertionEnded();

    if (!autoEnter)
        co_return;
    co_await SchedulerSleep{m_s.scheduler, 180, this};
    if (stillSafe(startPid))
        m_s.keys.press(KeySender::Key::Return);
    else
        verboseLog(QStringLiteral("[DictationPasteEntry] focus moved before Return; Return not pressed"));
}

#include "moc_DictationPasteEntry.cpp"
