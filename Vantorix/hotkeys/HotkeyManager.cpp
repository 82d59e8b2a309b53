#include "hotkeys/HotkeyManager.h"

#include "hotkeys/HotkeySettings.h"
#include "hotkeys/VoiceHotkeyStore.h"

#include "foundation/FileLog.h"
#include "platform/KeyTable.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

#include <QPointer>
#include <cmath>

namespace {

constexpr qint64 kResolutionDelayMs = 160;
constexpr qint64 kHeldKeyPeriodMs = 200;
constexpr double kReleaseTimeWindow = 0.25;

} // namespace

HotkeyManager::HotkeyManager(Services services, QObject *parent)
    : QObject(parent), m_s(services), m_model(std::make_shared<UnavailableVoiceTakeModel>())
{
    connect(&m_s.shortcuts, &VoiceHotkeyStore::shortcutsChanged, this, &HotkeyManager::handleVoiceHotkeysChanged);
    m_s.notifications.observe(hotkeysettings::kHotkeyManagerSuspend, this, [this] { handleSuspend(); });
    m_s.notifications.observe(hotkeysettings::kHotkeyManagerResume, this, [this] { handleResume(); });
    connect(&m_s.grabber, &HotkeyGrabber::activeSpaceChanged, this, &HotkeyManager::handleActiveSpaceChanged);
    startMonitoring();
    // A shortcut held while the program starts pressed before anyone
    // listened: once the launch's turn of the event loop is over (the view
    // model is given by then), the keys' true state counts as a change.
    QPointer<HotkeyManager> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self)
                self->takeKeysAlreadyHeld();
        },
        Qt::QueuedConnection);
}

void HotkeyManager::takeKeysAlreadyHeld()
{
    if (!m_flagsChangedMonitor || m_isRecordingActive || m_isSuspended)
        return;
    const quint64 flags = m_s.grabber.combinedStateFlags();
    if (flags == 0)
        return;
    log(QStringLiteral("Keys already held when listening began"));
    handleFlagsChanged({flags, m_s.grabber.uptime()});
}

HotkeyManager::~HotkeyManager()
{
    stopMonitoring();
    unregisterHotKeys();
    resetTakeState();
    // The grabber may outlive the manager: its handler must not.
    if (m_hotKeyHandlerRef)
        m_s.grabber.removeHandler(*m_hotKeyHandlerRef);
}

void HotkeyManager::setViewModel(std::shared_ptr<VoiceTakeModel> model)
{
    m_model = model ? std::move(model) : std::make_shared<UnavailableVoiceTakeModel>();
}

void HotkeyManager::log(const QString &line) const
{
    verboseLog(QStringLiteral("[HotkeyManager] ") + line);
}

// ---- masks and candidates ----------------------------------------------------

bool HotkeyManager::takeRunning() const
{
    return m_isRecordingActive && m_activeShortcutTarget && m_activeShortcut;
}

bool HotkeyManager::translateEnabled() const
{
    return m_s.shortcuts.translateEnabled();
}

std::optional<VoiceHotkeyShortcut> HotkeyManager::enabledTranslateShortcut() const
{
    if (!translateEnabled())
        return std::nullopt;
    return m_s.shortcuts.translate();
}

HotkeyManager::Candidates HotkeyManager::loadCandidates() const
{
    return {m_s.shortcuts.dictation(), m_s.shortcuts.chat(), enabledTranslateShortcut()};
}

quint32 HotkeyManager::hardwareMask()
{
    return VoiceHotkeyShortcut::modifiersOf(m_s.grabber.hardwareStateFlags());
}

quint32 HotkeyManager::stateMask()
{
    quint32 mask = VoiceHotkeyShortcut::modifiersOf(m_s.grabber.combinedStateFlags());
    if (m_hardwareStateTracksShortcut)
        mask &= hardwareMask();
    return mask;
}

namespace {
// An exact match of a usable modifier-only shortcut: a mask of no modifiers
// would otherwise match every moment no key is held.
bool matchesExactly(quint32 mask, const VoiceHotkeyShortcut &shortcut)
{
    return shortcut.isModifierOnly && shortcut.modifiers != 0 && mask == shortcut.modifiers;
}
} // namespace

std::optional<HotkeyManager::Switch> HotkeyManager::switchRule(quint32 mask, VoiceHotkeyTarget running,
                                                               const Candidates &c, bool chatAllowed) const
{
    if (running == VoiceHotkeyTarget::Dictation && c.translate && matchesExactly(mask, *c.translate))
        return Switch{VoiceHotkeyTarget::Translate, *c.translate};
    if (chatAllowed && running == VoiceHotkeyTarget::Dictation && matchesExactly(mask, c.chat))
        return Switch{VoiceHotkeyTarget::Chat, c.chat};
    if (running == VoiceHotkeyTarget::Chat && matchesExactly(mask, c.dictation))
        return Switch{VoiceHotkeyTarget::Dictation, c.dictation};
    return std::nullopt;
}

// ---- monitoring and registration ---------------------------------------------

void HotkeyManager::startMonitoring()
{
    if (m_flagsChangedMonitor || m_cancelKeyMonitor) {
        reloadHotKeys();
        log(QStringLiteral("Hotkey monitoring already active"));
        return;
    }
    // One stream of key events covers every window, the application's own
    // included, so each kind has one monitor.
    QPointer<HotkeyManager> self(this);
    m_flagsChangedMonitor = m_s.grabber.addFlagsChangedMonitor([self](const FlagsChangedEvent &event) {
        if (self)
            self->handleFlagsChanged(event);
    });
    m_cancelKeyMonitor = m_s.grabber.addKeyDownMonitor([self](const KeyDownEvent &event) {
        if (self)
            self->handleCancelKey(event);
    });
    reloadHotKeys();
    log(QStringLiteral("Hotkey monitoring started"));
}

void HotkeyManager::stopMonitoring()
{
    if (m_flagsChangedMonitor) {
        m_s.grabber.removeMonitor(*m_flagsChangedMonitor);
        m_flagsChangedMonitor.reset();
        log(QStringLiteral("Flags-changed monitor removed"));
    }
    if (m_cancelKeyMonitor) {
        m_s.grabber.removeMonitor(*m_cancelKeyMonitor);
        m_cancelKeyMonitor.reset();
        log(QStringLiteral("Cancel key monitor removed"));
    }
}

void HotkeyManager::reloadHotKeys()
{
    unregisterHotKeys();
    installHotKeyHandler();
    registerHotKey(VoiceHotkeyTarget::Dictation);
    registerHotKey(VoiceHotkeyTarget::Chat);
    if (translateEnabled())
        registerHotKey(VoiceHotkeyTarget::Translate);
}

void HotkeyManager::registerHotKey(VoiceHotkeyTarget target)
{
    const VoiceHotkeyShortcut shortcut = m_s.shortcuts.shortcut(target);
    if (shortcut.modifiers == 0 || shortcut.isModifierOnly)
        return;
    HotkeyGrabber::Ref ref = 0;
    const int status = m_s.grabber.registerHotKey(shortcut.keysym, shortcut.modifiers,
                                                  {kSignature, quint32(int(target) + 1)}, &ref);
    const QString word = voiceHotkeyTargetWord(target);
    if (status == 0) {
        m_hotKeyRefs[int(target)] = ref;
        log(QStringLiteral("Registered %1 hotkey: %2").arg(word, shortcut.displayString()));
    } else {
        log(QStringLiteral("Failed to register %1 hotkey: %2").arg(word).arg(status));
    }
}

void HotkeyManager::unregisterHotKeys()
{
    for (auto &ref : m_hotKeyRefs) {
        if (ref)
            m_s.grabber.unregisterHotKey(*ref);
        ref.reset();
    }
}

void HotkeyManager::installHotKeyHandler()
{
    if (m_hotKeyHandlerRef)
        return;
    QPointer<HotkeyManager> self(this);
    HotkeyGrabber::Ref ref = 0;
    const int status = m_s.grabber.installHandler(
        {HotKeyEventKind::Pressed, HotKeyEventKind::Released},
        [self](const HotKeyEvent &event) {
            if (!self)
                return HotkeyGrabber::kEventNotHandled;
            if (event.id.signature != kSignature || event.id.id < 1 || event.id.id > 3)
                return HotkeyGrabber::kEventNotHandled;
            const auto target = VoiceHotkeyTarget(event.id.id - 1);
            const bool pressed = event.kind == HotKeyEventKind::Pressed;
            QMetaObject::invokeMethod(
                self,
                [self, target, pressed] {
                    if (self)
                        self->handleHotKeyEvent(target, pressed);
                },
                Qt::QueuedConnection);
            return 0;
        },
        &ref);
    if (status == 0)
        m_hotKeyHandlerRef = ref;
    else
        log(QStringLiteral("Failed to install hotkey event handler: %1").arg(status));
}

// ---- events ------------------------------------------------------------------

void HotkeyManager::handleHotKeyEvent(VoiceHotkeyTarget target, bool pressed)
{
    const VoiceHotkeyShortcut shortcut = m_s.shortcuts.shortcut(target);
    if (m_shortcutHeldPastLimit) {
        if (!pressed && shortcut == *m_shortcutHeldPastLimit)
            limitShortcutReleased();
        return;
    }
    if (pressed) {
        beginTake(target, shortcut);
        return;
    }
    if (takeRunning() && *m_activeShortcutTarget == target && !m_activeShortcut->isModifierOnly)
        endTake(QStringLiteral("Hotkey released"), std::nullopt);
}

void HotkeyManager::handleFlagsChanged(const FlagsChangedEvent &event)
{
    if (!m_model->isAvailable())
        return;
    const quint32 mask = VoiceHotkeyShortcut::modifiersOf(event.flags);
    const Candidates c = loadCandidates();

    if (!takeRunning()) {
        if (m_shortcutHeldPastLimit) {
            if (!(m_shortcutHeldPastLimit->isModifierOnly && held(m_shortcutHeldPastLimit->modifiers, mask)))
                limitShortcutReleased();
            return;
        }
        if (m_model->isActiveRecordingMode())
            return;
        if (m_model->chatModeEnabled() && matchesExactly(mask, c.chat))
            beginTake(VoiceHotkeyTarget::Chat, c.chat);
        else if (c.translate && matchesExactly(mask, *c.translate))
            beginTake(VoiceHotkeyTarget::Translate, *c.translate);
        else if (matchesExactly(mask, c.dictation))
            beginTake(VoiceHotkeyTarget::Dictation, c.dictation);
        return;
    }
    if (!m_activeShortcut->isModifierOnly)
        return; // key shortcuts end through their release, the watchdog or Escape

    cancelModifierResolution();
    if (const auto s = switchRule(mask, *m_activeShortcutTarget, c, m_model->chatModeEnabled())) {
        m_releaseSeenAt.reset();
        Q_EMIT keyReleased(false);
        switchTake(s->target, s->shortcut);
        return;
    }
    if (held(m_activeShortcut->modifiers, mask)) {
        m_releaseSeenAt.reset();
        Q_EMIT keyReleased(false);
        return;
    }
    noteReleaseSeen(event.timestamp);
    scheduleModifierResolution(c);
}

void HotkeyManager::noteReleaseSeen(double at)
{
    if (!m_releaseSeenAt) {
        const double now = m_s.grabber.uptime();
        m_releaseSeenAt = (now - at >= 0 && now - at <= kReleaseTimeWindow) ? at : now;
    }
    if (m_model->isRecording())
        Q_EMIT keyReleased(true);
}

void HotkeyManager::cancelModifierResolution()
{
    if (m_modifierResolutionWorkItem)
        m_s.scheduler.cancel(m_modifierResolutionWorkItem);
    m_modifierResolutionWorkItem = 0;
}

void HotkeyManager::scheduleModifierResolution(const Candidates &candidates)
{
    cancelModifierResolution();
    QPointer<HotkeyManager> self(this);
    m_modifierResolutionWorkItem = m_s.scheduler.schedule(kResolutionDelayMs, this, [self, candidates] {
        if (!self)
            return;
        self->m_modifierResolutionWorkItem = 0;
        if (!self->m_model->isAvailable() || !self->takeRunning())
            return;
        const quint32 mask = self->stateMask();
        if (const auto s = self->switchRule(mask, *self->m_activeShortcutTarget, candidates,
                                            self->m_model->chatModeEnabled())) {
            self->m_releaseSeenAt.reset();
            Q_EMIT self->keyReleased(false);
            self->switchTake(s->target, s->shortcut);
        } else if (held(self->m_activeShortcut->modifiers, mask)) {
            self->m_releaseSeenAt.reset();
            Q_EMIT self->keyReleased(false);
        } else {
            self->endTake(QStringLiteral("Hotkey released"), self->m_releaseSeenAt);
        }
    });
}

void HotkeyManager::handleCancelKey(const KeyDownEvent &event)
{
    if (!m_model->isAvailable())
        return;
    if (!m_isRecordingActive && !m_model->isRecording() && !m_model->isTranscribing())
        return;
    if (event.isRepeat || event.keysym != keytable::kEscape)
        return;
    if (takeRunning() && !m_activeShortcut->isModifierOnly && m_activeShortcut->keysym == keytable::kEscape)
        return; // Escape is the user's own shortcut key
    resetTakeState();
    Q_EMIT cancelRecordingRequested();
    log(QStringLiteral("Escape pressed - canceling recording"));
}

void HotkeyManager::handleVoiceHotkeysChanged()
{
    if (m_isSuspended)
        return;
    if (takeRunning() && !m_activeShortcut->isModifierOnly)
        endTake(QStringLiteral("Hotkey released"), std::nullopt);
    reloadHotKeys();
}

void HotkeyManager::handleSuspend()
{
    m_isSuspended = true;
    stopMonitoring();
    unregisterHotKeys();
    resetTakeState();
}

void HotkeyManager::handleResume()
{
    m_isSuspended = false;
    startMonitoring();
}

// ---- takes -------------------------------------------------------------------

void HotkeyManager::beginTake(VoiceHotkeyTarget target, const VoiceHotkeyShortcut &shortcut)
{
    if (!m_model->isAvailable() || m_isRecordingActive || m_shortcutHeldPastLimit || m_model->isActiveRecordingMode())
        return;
    cancelModifierResolution();
    if (target == VoiceHotkeyTarget::Translate && !translateEnabled())
        return;
    if (target == VoiceHotkeyTarget::Chat && !m_model->chatModeEnabled())
        return;
    m_activeShortcutTarget = target;
    m_activeShortcut = shortcut;
    m_isRecordingActive = true;
    m_hardwareStateTracksShortcut = held(shortcut.modifiers, hardwareMask());
    m_releaseSeenAt.reset();
    m_takeBeganAt = m_s.grabber.uptime();
    Q_EMIT keyReleased(false);
    translationForTake(target);
    Q_EMIT startRecordingRequested();
    startHeldKeyTimer();
    scheduleRecordingLimit();
    log(QStringLiteral("Started %1 recording with %2").arg(voiceHotkeyTargetWord(target), shortcut.displayString()));
}

void HotkeyManager::switchTake(VoiceHotkeyTarget target, const VoiceHotkeyShortcut &shortcut)
{
    if (!m_isRecordingActive || !m_model->isAvailable())
        return;
    cancelModifierResolution();
    if (target == VoiceHotkeyTarget::Chat && !m_model->chatModeEnabled())
        return;
    m_activeShortcutTarget = target;
    m_activeShortcut = shortcut;
    m_hardwareStateTracksShortcut = held(shortcut.modifiers, hardwareMask());
    m_heldKeyWatchdog.consecutiveReleasedReadings = 0;
    translationForTake(target);
    log(QStringLiteral("Switched recording to %1 with %2")
            .arg(voiceHotkeyTargetWord(target), shortcut.displayString()));
}

void HotkeyManager::endTake(const QString &reason, std::optional<double> releasedAt)
{
    if (!m_isRecordingActive)
        return;
    const std::optional<VoiceHotkeyShortcut> shortcut = m_activeShortcut;
    const double heldSeconds = releasedAt.value_or(m_s.grabber.uptime()) - m_takeBeganAt;
    cancelModifierResolution();
    resetTakeState();
    if (m_model->isRecording())
        Q_EMIT keyReleased(true);
    Q_EMIT stopRecordingRequested(releasedAt);
    log(reason + QStringLiteral(" - stopping recording"));
    // A tap too short to be a take (the pipeline drops takes under 0.6 s
    // without a word): say which key to hold instead of showing nothing.
    if (shortcut && heldSeconds < kShortTapSeconds)
        m_model->showToast(
            QStringLiteral("Too short to hear. Hold %1 while you speak, then let go.").arg(shortcut->displayString()),
            ToastType::Info, 4);
}

void HotkeyManager::resetTakeState()
{
    cancelModifierResolution();
    stopHeldKeyTimer();
    m_heldKeyWatchdog.consecutiveReleasedReadings = 0;
    if (m_recordingLimitWorkItem)
        m_s.scheduler.cancel(m_recordingLimitWorkItem);
    m_recordingLimitWorkItem = 0;
    m_shortcutHeldPastLimit.reset();
    m_hardwareStateTracksShortcut = false;
    m_activeShortcutTarget.reset();
    m_activeShortcut.reset();
    m_isRecordingActive = false;
    m_releaseSeenAt.reset();
}

void HotkeyManager::translationForTake(VoiceHotkeyTarget target)
{
    const RecordingMode mode = target == VoiceHotkeyTarget::Chat ? RecordingMode::ChatCompletion
                                                                 : RecordingMode::Transcription;
    if (m_model->isAvailable()) {
        std::optional<TakeTranslation> translation;
        if (target == VoiceHotkeyTarget::Translate && translateEnabled())
            translation = TakeTranslation{hotkeysettings::read(m_s.defaults, hotkeysettings::translateShortcutFrom),
                                          hotkeysettings::read(m_s.defaults, hotkeysettings::translateShortcutTo)};
        m_model->setActiveTranslation(translation);
        m_model->setCurrentRecordingMode(mode);
    }
    Q_EMIT recordingModeChanged(mode);
}

// ---- held-key watchdog and take limit ----------------------------------------

void HotkeyManager::startHeldKeyTimer()
{
    m_heldKeyWatchdog.consecutiveReleasedReadings = 0;
    if (m_heldKeyTimer)
        return;
    armHeldKeyTimer();
}

void HotkeyManager::armHeldKeyTimer()
{
    // A repeating timer: re-armed before each reading, which may stop it.
    QPointer<HotkeyManager> self(this);
    m_heldKeyTimer = m_s.scheduler.schedule(kHeldKeyPeriodMs, this, [self] {
        if (!self)
            return;
        self->armHeldKeyTimer();
        self->heldKeyTick(QStringLiteral("poll"));
    });
}

void HotkeyManager::stopHeldKeyTimer()
{
    if (m_heldKeyTimer)
        m_s.scheduler.cancel(m_heldKeyTimer);
    m_heldKeyTimer = 0;
}

void HotkeyManager::heldKeyTick(const QString &reason)
{
    if (m_shortcutHeldPastLimit) {
        if (!held(m_shortcutHeldPastLimit->modifiers, stateMask()))
            limitShortcutReleased();
        return;
    }
    if (!m_isRecordingActive) {
        stopHeldKeyTimer();
        m_heldKeyWatchdog.consecutiveReleasedReadings = 0;
        return;
    }
    if (isActiveShortcutHeld()) {
        m_heldKeyWatchdog.consecutiveReleasedReadings = 0;
        return;
    }
    if (++m_heldKeyWatchdog.consecutiveReleasedReadings >= m_heldKeyWatchdog.releasedReadingsRequired)
        endTake(QStringLiteral("Hotkey no longer held (%1; release event was missed)").arg(reason), std::nullopt);
}

bool HotkeyManager::isActiveShortcutHeld()
{
    if (!m_activeShortcut || !m_activeShortcutTarget)
        return false;
    const quint32 mask = stateMask();
    if (!m_activeShortcut->isModifierOnly)
        return held(m_activeShortcut->modifiers, mask);
    const bool chatAllowed = m_model->isAvailable() && m_model->chatModeEnabled();
    if (switchRule(mask, *m_activeShortcutTarget, loadCandidates(), chatAllowed))
        return true; // the user is moving to another chord
    return held(m_activeShortcut->modifiers, mask);
}

void HotkeyManager::handleActiveSpaceChanged()
{
    if (!takeRunning() && !m_shortcutHeldPastLimit)
        return;
    log(QStringLiteral("Active Space changed during a take - re-checking the hotkey"));
    heldKeyTick(QStringLiteral("space change"));
}

void HotkeyManager::scheduleRecordingLimit()
{
    if (m_recordingLimitWorkItem)
        m_s.scheduler.cancel(m_recordingLimitWorkItem);
    m_recordingLimitWorkItem = 0;
    if (!(maxRecordingDuration > 0))
        return;
    const double duration = maxRecordingDuration;
    QPointer<HotkeyManager> self(this);
    m_recordingLimitWorkItem = m_s.scheduler.schedule(qint64(std::llround(duration * 1000)), this, [self, duration] {
        if (self)
            self->recordingLimitReached(duration);
    });
}

void HotkeyManager::recordingLimitReached(double duration)
{
    m_recordingLimitWorkItem = 0;
    if (!takeRunning())
        return;
    const bool wasRecording = m_model->isAvailable() && m_model->isRecording();
    const bool tracksHardware = m_hardwareStateTracksShortcut;
    const VoiceHotkeyShortcut shortcut = *m_activeShortcut;
    const VoiceHotkeyTarget target = *m_activeShortcutTarget;
    endTake(QStringLiteral("%1 take reached the %2s limit").arg(voiceHotkeyTargetWord(target)).arg(qint64(duration)),
            std::nullopt);
    m_hardwareStateTracksShortcut = tracksHardware;
    if (held(shortcut.modifiers, stateMask())) {
        m_shortcutHeldPastLimit = shortcut;
        startHeldKeyTimer();
    } else {
        m_hardwareStateTracksShortcut = false;
    }
    if (wasRecording && m_model->isAvailable())
        m_model->showToast(QStringLiteral("Recording stopped at the %1 limit. Now %2 what you said.")
                               .arg(limitDurationPhrase(duration),
                                    target == VoiceHotkeyTarget::Dictation ? QStringLiteral("transcribing")
                                                                           : QStringLiteral("sending")),
                           ToastType::Info, 4);
}

void HotkeyManager::limitShortcutReleased()
{
    if (!m_shortcutHeldPastLimit)
        return;
    m_shortcutHeldPastLimit.reset();
    m_hardwareStateTracksShortcut = false;
    stopHeldKeyTimer();
    m_heldKeyWatchdog.consecutiveReleasedReadings = 0;
    log(QStringLiteral("Hotkey released after the time limit - ready for a new take"));
}

QString HotkeyManager::limitDurationPhrase(double seconds)
{
    const qint64 n = std::llround(seconds);
    if (n < 60 || n % 60 != 0)
        return QStringLiteral("%1-second").arg(n);
    return QStringLiteral("%1-minute").arg(n / 60);
}

#include "moc_HotkeyManager.cpp"
