#pragma once
// The life of a take: its start (the focused field, whether the intent router
// may be asked, sign-in, the microphone, the take file, the socket's start
// message), its stop (the trailing speech after the key is released, then the
// choice of how the file goes out), its cancel, and the end of the capture.
// What happens to the file once it is sent belongs to the pending
// transcription and the uploads.

#include "pipeline/ClientTelemetry.h"
#include "pipeline/DictationFeedback.h"
#include "pipeline/DictationRoles.h"
#include "pipeline/TakeOutcomes.h"
#include "pipeline/DictationPreferences.h"
#include "pipeline/DictationSession.h"
#include "pipeline/DictationSocket.h"
#include "pipeline/PendingTranscription.h"
#include "pipeline/TakeCapture.h"
#include "pipeline/TakeSession.h"
#include "pipeline/TakeStatus.h"
#include "pipeline/TimerSlot.h"
#include "pipeline/TranscriptionUploads.h"

#include <QObject>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>

class AudioInput;
class UserDefaults;

class TakeLifecycle : public QObject {
    Q_OBJECT
public:
    // The longest the start message waits for the fresh read of the field.
    static constexpr qint64 kFieldReadWaitMs = 1000;
    // How long an on-device take waits for its text: the engine's launch and
    // its answer, each bounded on their side, with room to spare.
    static constexpr double kOnDeviceResponseTimeoutMs = 180000;

    struct Sources {
        // The take's microphone side; none: one over audioInput(), made on first use.
        TakeCapture *capture = nullptr;
        std::function<AudioInput *()> audioInput;
        // Monotonic seconds for the trailing-speech tracker.
        std::function<double()> uptime;
        std::function<QString()> frontmostApplicationName;
        std::function<QString()> agentASREngine;
        std::function<QString()> defaultChatModel;
        // Keeps a take for re-delivery; true when the store took it.
        std::function<bool(const QString &file, const QString &reason, double seconds,
                           const std::optional<TakeTranslation> &translation)>
            keepUnsent;
    };
    struct Parts {
        TakeSession &take;
        TakeStatus &status;
        DictationFeedback &feedback;
        ClientTelemetry &telemetry;
        DictationPreferences &preferences;
        DictationSession &session;
        PendingTranscription &pending;
        TranscriptionUploads &uploads;
    };

    TakeLifecycle(Scheduler &scheduler, Clock &clock, UserDefaults &defaults, DictationSocket &socket,
                  const DictationRoles &roles, const TakeOutcomes &outcomes, Sources sources, Parts parts,
                  QObject *parent = nullptr);

    void startRecording();
    // Ends the capture; a long enough take first listens on for trailing speech.
    void stopRecording(std::optional<double> keyReleasedAt);
    // The trailing speech is over (its tracker, or the fallback time-out).
    void recordingTailFinished(const QString &reason);
    // Ends the capture now and sends the take by the transport it calls for.
    void stopRecordingAndTranscribe();
    void cancelRecording();
    // When the run ends: a dictation take still waiting for its text is kept
    // as an unsent recording with the reason "quit" (a chat request is not);
    // its running uploads stop and no late answer of it is used any more. True
    // when the store took the take. The caller goes on with cancelRecording().
    bool keepAwaitedTakeOnQuit();
    void releaseCapture();
    void beginActiveRecording(const QString &id, const QString &title, const std::optional<QString> &quality);
    // The active recording's take ends and its file goes to the recording
    // modes' upload instead of a transcription.
    void stopActiveRecordingForUpload();
    // The active recording mode is off: its id, title and quality forgotten.
    void clearActiveRecordingMode();
    // The active recording's upload has answered: nothing is transcribing.
    void endActiveRecordingUpload();
    // The socket's start message is no longer awaited.
    void cancelStartWatch() { m_startTimeoutTimer.cancel(); }

    bool hasTailFallback() const { return m_tailFallbackTimer.isActive(); }
    bool hasStartWatch() const { return m_startTimeoutTimer.isActive(); }
    // A take whose microphone opens after the input device has settled.
    bool hasDelayedCaptureStart() const { return m_captureStartTimer.isActive(); }

private:
    void prepareEngineAndTakeFile();
    void tellEngineNotReadyOnce();
    void sendWebSocketStart(const QString &deviceId, const QList<DictionaryEntry> &dictionary);
    // Reads the focused field afresh for the take; the start message waits for
    // it, at most kFieldReadWaitMs.
    QCoro::Task<void> readFieldAtStart(quint64 generation);
    void finishFieldRead(quint64 generation);
    // The audio captured while the start message waits for the field: sent
    // after the message, or dropped (as the socket would) when none goes.
    void releaseHeldAudio(bool send);
    void finishTail(const QString &reason);
    // The microphone failed at take start: the take ends with an error toast.
    void failRecordingMic(const QString &message);
    void cancelDelayedCaptureStart();
    void endTakeWithoutText(const QString &status);
    // A take whose next step has no service connected: kept, with the reason shown.
    void endTakeNotAvailable(const QString &message, const std::optional<PendingNetworkRequest> &request);
    void sendTakeFile(const QString &path, qint64 size, bool upload,
                      const std::optional<PendingNetworkRequest> &request, const std::optional<QString> &directModel);
    TakeCapture *capture();
    void restoreOriginalInputDevice();
    void queueOnMain(std::function<void()> fn);

    Scheduler &m_scheduler;
    Clock &m_clock;
    UserDefaults &m_defaults;
    DictationSocket &m_socket;
    const DictationRoles &m_roles;
    const TakeOutcomes &m_outcomes;
    Sources m_sources;
    Parts m_p;

    TimerSlot m_startTimeoutTimer{m_scheduler};
    TimerSlot m_tailFallbackTimer{m_scheduler};
    TimerSlot m_captureStartTimer{m_scheduler};
    std::unique_ptr<TakeCapture> m_ownedCapture;
    // The take's start message waits for the socket's greeting while this is true.
    std::shared_ptr<bool> m_socketStartWanted;
    // The fresh read of the focused field at take start: its take (a later
    // take's read makes an earlier one stale), whether it runs, and the start
    // message that waits for it.
    quint64 m_fieldReadGeneration = 0;
    bool m_fieldReadPending = false;
    std::function<void()> m_afterFieldRead;
    struct HeldSocketAudio;
    std::shared_ptr<HeldSocketAudio> m_heldAudio;
    QSet<QString> m_toldNotReady; // the not-ready reasons the user was told of
};
