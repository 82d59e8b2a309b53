#pragma once
// Turns the dictation, chat and translate shortcuts into takes, system-wide:
// holding a shortcut starts a take, letting go ends it, Escape cancels it.
// Key shortcuts are hot-key registrations (signature "VXHK", ids 1–3) and are
// reported as pressed and released; modifier-only shortcuts (Fn, Fn and
// shift, Fn and option by default) follow the modifier flags, with a 0.16 s
// resolution so that a held chord can change target (Fn, then shift, turns a
// dictation take into a chat take). A held-key watchdog ends a take whose
// release was never reported, and a take stops at its length limit and the
// shortcut then stays blocked until it is let go.
//
// Never touches the audio: it emits its four take signals and writes the
// take's recording mode and translation through the VoiceTakeModel. Creating it
// starts monitoring. Main thread only; delays come from the Scheduler.

#include "hotkeys/HeldKeyWatchdog.h"
#include "hotkeys/VoiceHotkeyShortcut.h"
#include "hotkeys/VoiceHotkeyTarget.h"
#include "hotkeys/VoiceTakeModel.h"

#include "foundation/RecordingMode.h"
#include "platform/Clock.h"
#include "platform/hotkeys/HotkeyGrabber.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

class UserDefaults;
class NotificationCenter;
class VoiceHotkeyStore;

class HotkeyManager : public QObject {
    Q_OBJECT
public:
    struct Services {
        HotkeyGrabber &grabber;
        // The shortcuts as stored; the manager registers them again on each change.
        VoiceHotkeyStore &shortcuts;
        UserDefaults &defaults;
        NotificationCenter &notifications;
        Scheduler &scheduler;
    };

    static constexpr quint32 kSignature = fourCharCode("VXHK");
    // A key held for less than this makes a take too short to transcribe.
    static constexpr double kShortTapSeconds = 0.6;

    explicit HotkeyManager(Services services, QObject *parent = nullptr);
    ~HotkeyManager() override;

    // The pipeline's view model (weakly held by the model); none: keys do nothing.
    void setViewModel(std::shared_ptr<VoiceTakeModel> model);
    VoiceTakeModel &viewModel() const { return *m_model; }

    // The take length limit in seconds (0 or less: none).
    double maxRecordingDuration = 1800;

    void startMonitoring();
    void stopMonitoring();
    void reloadHotKeys();
    void unregisterHotKeys();
    void resetTakeState();
    void handleVoiceHotkeysChanged();
    void handleSuspend();
    void handleResume();
    void handleActiveSpaceChanged();
    // Reads the keys' state now and takes it as a change of the modifiers
    // (a shortcut already held when listening began starts its take).
    void takeKeysAlreadyHeld();

    // The event handlers, as the monitors and the hot-key handler call them.
    void handleFlagsChanged(const FlagsChangedEvent &event);
    void handleCancelKey(const KeyDownEvent &event);
    void handleHotKeyEvent(VoiceHotkeyTarget target, bool pressed);

    // "45-second", "90-second", "30-minute", "1-minute".
    static QString limitDurationPhrase(double seconds);

    // State, for the views and tests.
    bool isRecordingActive() const { return m_isRecordingActive; }
    std::optional<VoiceHotkeyTarget> activeShortcutTarget() const { return m_activeShortcutTarget; }
    std::optional<VoiceHotkeyShortcut> activeShortcut() const { return m_activeShortcut; }
    std::optional<VoiceHotkeyShortcut> shortcutHeldPastLimit() const { return m_shortcutHeldPastLimit; }
    std::optional<double> releaseSeenAt() const { return m_releaseSeenAt; }
    bool hardwareStateTracksShortcut() const { return m_hardwareStateTracksShortcut; }
    const HeldKeyWatchdog &heldKeyWatchdog() const { return m_heldKeyWatchdog; }
    bool isSuspended() const { return m_isSuspended; }
    bool hasHeldKeyTimer() const { return m_heldKeyTimer != 0; }
    bool hasModifierResolution() const { return m_modifierResolutionWorkItem != 0; }
    bool isMonitoring() const { return m_flagsChangedMonitor || m_cancelKeyMonitor; }
    bool isRegistered(VoiceHotkeyTarget target) const { return m_hotKeyRefs[int(target)].has_value(); }

Q_SIGNALS:
    // A shortcut went down: a take starts.
    void startRecordingRequested();
    // The take's shortcut was let go (at releasedAt on the clock, when the
    // release was seen), or the take reached its limit: the take stops.
    void stopRecordingRequested(std::optional<double> releasedAt);
    // Escape during a take: the take is cancelled.
    void cancelRecordingRequested();
    // The take's recording mode, at its start and when the held chord changes it.
    void recordingModeChanged(RecordingMode mode);
    // Whether the take's keys are seen released (the floating bar's hint).
    void keyReleased(bool released);

private:
    struct Candidates {
        VoiceHotkeyShortcut dictation;
        VoiceHotkeyShortcut chat;
        std::optional<VoiceHotkeyShortcut> translate;
    };
    struct Switch {
        VoiceHotkeyTarget target;
        VoiceHotkeyShortcut shortcut;
    };

    bool takeRunning() const;
    Candidates loadCandidates() const;
    std::optional<VoiceHotkeyShortcut> enabledTranslateShortcut() const;
    bool translateEnabled() const;
    quint32 stateMask();
    quint32 hardwareMask();
    static bool held(quint32 mask, quint32 in) { return mask != 0 && (mask & in) == mask; }
    std::optional<Switch> switchRule(quint32 mask, VoiceHotkeyTarget running, const Candidates &c,
                                     bool chatAllowed) const;

    void beginTake(VoiceHotkeyTarget target, const VoiceHotkeyShortcut &shortcut);
    void switchTake(VoiceHotkeyTarget target, const VoiceHotkeyShortcut &shortcut);
    void endTake(const QString &reason, std::optional<double> releasedAt);
    void noteReleaseSeen(double at);
    void scheduleModifierResolution(const Candidates &candidates);
    void cancelModifierResolution();
    void translationForTake(VoiceHotkeyTarget target);
    void registerHotKey(VoiceHotkeyTarget target);
    void installHotKeyHandler();

    bool isActiveShortcutHeld();
    void startHeldKeyTimer();
    void armHeldKeyTimer();
    void stopHeldKeyTimer();
    void heldKeyTick(const QString &reason);
    void limitShortcutReleased();
    void scheduleRecordingLimit();
    void recordingLimitReached(double duration);

    void log(const QString &line) const;

    Services m_s;
    std::shared_ptr<VoiceTakeModel> m_model;

    std::optional<HotkeyGrabber::Ref> m_flagsChangedMonitor;
    std::optional<HotkeyGrabber::Ref> m_cancelKeyMonitor;
    Scheduler::TimerId m_modifierResolutionWorkItem = 0;
    std::optional<double> m_releaseSeenAt;
    // When the current take's key went down (grabber uptime, seconds).
    double m_takeBeganAt = 0;
    std::optional<HotkeyGrabber::Ref> m_hotKeyHandlerRef;
    std::optional<HotkeyGrabber::Ref> m_hotKeyRefs[3];
    std::optional<VoiceHotkeyTarget> m_activeShortcutTarget;
    std::optional<VoiceHotkeyShortcut> m_activeShortcut;
    bool m_isRecordingActive = false;
    Scheduler::TimerId m_heldKeyTimer = 0;
    HeldKeyWatchdog m_heldKeyWatchdog;
    bool m_hardwareStateTracksShortcut = false;
    Scheduler::TimerId m_recordingLimitWorkItem = 0;
    std::optional<VoiceHotkeyShortcut> m_shortcutHeldPastLimit;
    bool m_isSuspended = false;
};
