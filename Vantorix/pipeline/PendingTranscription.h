#pragma once
// The take whose text is awaited and the race for that text: the request with
// its adaptive time-out, the second attempt over HTTP when the first is late,
// the retry over HTTP when the socket gives up, the watchdog that ends a take
// nobody answers, and the handles of the running uploads. One owner for all
// of it, so that exactly one answer finishes a take and every take ends once.
//
// The uploads themselves are made by TranscriptionUploads, which this part
// asks for through attemptWanted().

#include "pipeline/ClientTelemetry.h"
#include "pipeline/DictationFeedback.h"
#include "pipeline/DictationRoles.h"
#include "pipeline/TakeOutcomes.h"
#include "pipeline/DictationSocket.h"
#include "pipeline/HTTPCall.h"
#include "pipeline/TakeSession.h"
#include "pipeline/TakeStatus.h"
#include "pipeline/TimerSlot.h"

#include "transcription/OpenRouterTranscription.h"

#include <QHash>
#include <QObject>
#include <QUuid>
#include <functional>
#include <memory>

class PendingTranscription : public QObject {
    Q_OBJECT
public:
    struct Sources {
        // "server" when the service transcribes (the second attempt is only sent then).
        std::function<QString()> agentASREngine;
        // Keeps a failed take for re-delivery; true when the store took it.
        std::function<bool(const QString &file, const QString &reason, double seconds,
                           const std::optional<TakeTranslation> &translation)>
            keepUnsent;
    };

    PendingTranscription(Scheduler &scheduler, Clock &clock, TakeSession &take, TakeStatus &status,
                         DictationFeedback &feedback, ClientTelemetry &telemetry, DictationSocket &socket,
                         const DictationRoles &roles, const TakeOutcomes &outcomes, Sources sources,
                         QObject *parent = nullptr);

    // The time-out of a take of the given length, from recent answers.
    double responseTimeout(double durationSeconds) const;
    void startPendingRequest(const QString &fileURL, PendingRequestMode mode, const QString &transport,
                             std::optional<double> responseTimeoutMs, double durationSeconds,
                             const std::optional<TakeTranslation> &translation);
    // Ends a request (the pending one by default): its gate entry, its second
    // attempt and its timers go, and the take file too when asked.
    void finishPendingRequest(bool removeFile, const std::optional<PendingNetworkRequest> &request = std::nullopt);
    void sendHedgeAttempt(const QUuid &id);
    // The socket gave up on the pending take: it goes over HTTP once.
    void retryViaHTTP(const QString &trigger);
    // The transport a take needs is not there: the take ends at once, its file
    // kept, with the reason on the status line and in a toast.
    void endTakeNotAvailable(const QString &message, const std::optional<PendingNetworkRequest> &request);
    // A partial answer came: the request gets at least ten seconds more.
    void extendResponseTimeout();
    // A failed request ends; a transcription take is kept for re-delivery
    // when the failure has a type the unsent store takes.
    // True when the take was kept among the unsent ones.
    bool handleRequestFailure(const QString &message, bool removeFile,
                              const std::optional<QString> &errorType = std::nullopt,
                              const std::optional<PendingNetworkRequest> &request = std::nullopt);
    void syncTranscribingWatchdog();
    // Everything in flight stops and no late answer is used: the request, its
    // timers, the uploads and a direct transcription.
    void abandonAll();

    // The running uploads of a request; cancelled with it.
    void trackUpload(const QUuid &id, bool isHedge, std::shared_ptr<HTTPCall> call);
    void untrackUpload(const QUuid &id, bool isHedge);
    void cancelUploads();
    bool hasHTTPTask(const QUuid &id) const { return m_httpTasks.contains(id); }
    bool hasHedgeHTTPTask(const QUuid &id) const { return m_hedgeTasks.contains(id); }

    // A direct transcription: a newer one replaces a running one.
    quint64 beginDirectTranscription();
    bool isCurrentDirectTranscription(quint64 generation) const { return generation == m_directGeneration; }
    std::shared_ptr<OpenRouterTranscription::Cancellation> directCancellation() const { return m_directCancellation; }
    // Drops a running direct transcription's answer and stops its requests.
    void cancelDirectTranscription();

    bool hasTimeoutTask() const { return m_timeoutTimer.isActive(); }
    bool hasHedgeTask() const { return m_hedgeTimer.isActive(); }
    bool hasWatchdogTask() const { return m_watchdogTimer.isActive(); }

Q_SIGNALS:
    // An HTTP attempt of the request is to be sent (a second attempt or the retry).
    void attemptWanted(const QString &fileURL, const PendingNetworkRequest &request, const QString &responder);

private:
    void armResponseTimeout(const QUuid &id, double ms);
    void handleResponseTimeout(const QUuid &id);
    void scheduleTranscribingWatchdog(int attempt);
    void transcribingWatchdogFired(int attempt);
    void returnToIdle();
    void queueOnMain(std::function<void()> fn);

    Scheduler &m_scheduler;
    Clock &m_clock;
    TakeSession &m_take;
    TakeStatus &m_status;
    DictationFeedback &m_feedback;
    ClientTelemetry &m_telemetry;
    DictationSocket &m_socket;
    const DictationRoles &m_roles;
    const TakeOutcomes &m_outcomes;
    Sources m_sources;

    TimerSlot m_timeoutTimer{m_scheduler};
    TimerSlot m_hedgeTimer{m_scheduler};
    TimerSlot m_watchdogTimer{m_scheduler};
    QHash<QUuid, std::shared_ptr<HTTPCall>> m_httpTasks;
    QHash<QUuid, std::shared_ptr<HTTPCall>> m_hedgeTasks;
    quint64 m_directGeneration = 0;
    std::shared_ptr<OpenRouterTranscription::Cancellation> m_directCancellation;
};
