#pragma once
// The attempts that carry a take's file to a transcriber: the HTTP upload to
// the service (first attempt, second attempt or retry, each a multipart form
// read off the main thread), the direct transcription with the user's
// OpenRouter key, and the on-device engine. Each answer goes through the
// pending transcription's gate: only an attempt still open may finish the take.

#include "pipeline/ClientTelemetry.h"
#include "pipeline/DictationFeedback.h"
#include "pipeline/DictationRoles.h"
#include "pipeline/TakeOutcomes.h"
#include "pipeline/DictationPreferences.h"
#include "pipeline/DictationSession.h"
#include "pipeline/HTTPCall.h"
#include "pipeline/PendingTranscription.h"
#include "pipeline/TakeSession.h"
#include "pipeline/TakeStatus.h"

#include "transcription/OpenRouterTranscription.h"

#include <QCoroTask>

#include <QNetworkRequest>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

class NotificationCenter;
class UserDefaults;

class TranscriptionUploads : public QObject {
    Q_OBJECT
public:
    struct Sources {
        // Throws when no request can be made (not signed in, bad address).
        std::function<QNetworkRequest(const QString &path, const QString &method)> authorizedRequest;
        HTTPPost post;
        // The transfer time-out of an HTTP attempt for a take of the given seconds.
        std::function<int(double recordedSeconds)> httpTransferTimeoutMs;
        std::function<QString()> deviceID;
        std::function<QString()> frontmostApplicationName;
        // One OpenRouter transcription with its retries; cancelled through the cancellation.
        std::function<QCoro::Task<QString>(QByteArray audio, QString model, QString language,
                                           std::function<void(int)> onRetry,
                                           std::shared_ptr<OpenRouterTranscription::Cancellation> cancellation)>
            openRouterTranscribe;
        // Opens the connection of an upload to the request's origin ahead of it.
        std::function<void(const QNetworkRequest &)> openUploadConnection;
    };
    struct Parts {
        TakeSession &take;
        TakeStatus &status;
        DictationFeedback &feedback;
        ClientTelemetry &telemetry;
        DictationPreferences &preferences;
        DictationSession &session;
        PendingTranscription &pending;
    };

    TranscriptionUploads(UserDefaults &defaults, NotificationCenter &notifications, Clock &clock,
                         const DictationRoles &roles, const TakeOutcomes &outcomes, Sources sources, Parts parts,
                         QObject *parent = nullptr);

    void transcribeOverHTTP(const QString &fileURL, const std::optional<PendingNetworkRequest> &request,
                            const QString &responder);
    void transcribeWithOpenRouter(const QString &fileURL, const QString &model);
    // A take starts: the connection its upload would take is opened now.
    void openUploadConnection();
    // The on-device engine; a failure falls back to the service.
    QCoro::Task<> runLocalTranscription(QString file, std::optional<PendingNetworkRequest> request);

private:
    void handleHTTPTranscriptionResponse(const PendingNetworkRequest &request, const QString &responder,
                                         const HTTPAnswerInput &answer);
    // One of two attempts failed: the other one may still answer.
    bool handleAttemptFailure(const PendingNetworkRequest &request, const QString &responder, const QString &reason);
    // `keepReason`: the take is kept among the unsent ones with that reason
    // (when it is long enough) instead of being deleted.
    void failAttemptEarly(const PendingNetworkRequest &request, const QString &responder, const QString &reason,
                          const QString &eventMessage, const std::function<void(bool kept)> &effects,
                          const std::optional<QString> &keepReason = std::nullopt);
    void failUnreadableTake(const PendingNetworkRequest &request, const QString &responder, const QString &description);
    QCoro::Task<> runTranscriptionAttempt(QNetworkRequest http, QString fileURL, PendingNetworkRequest request,
                                          QString responder, bool isHedge);
    void startTranscriptionUpload(const QNetworkRequest &http, const QByteArray &body,
                                  const PendingNetworkRequest &request, const QString &responder, bool isHedge);
    void acceptLocalTranscript(const QString &text, const std::optional<PendingNetworkRequest> &request);

    QCoro::Task<> runDirectTranscription(QString fileURL, QString model, QString language,
                                         std::optional<QUuid> requestID, quint64 generation);
    void finishDirectTranscription(const QString &text, std::optional<QUuid> requestID, quint64 generation);
    void failDirectTranscription(const QString &message, std::optional<QUuid> requestID, quint64 generation);
    void showOpenRouterRetryStatus(int nextAttempt, std::optional<QUuid> requestID);
    std::function<void(int)> directRetryNotice(std::optional<QUuid> requestID);
    std::optional<QUuid> pendingId() const;
    // `takeKept`: the prompt says the take waits for the sign-in.
    void askToSignIn(bool takeKept = false);
    void queueOnMain(std::function<void()> fn);

    UserDefaults &m_defaults;
    NotificationCenter &m_notifications;
    Clock &m_clock;
    const DictationRoles &m_roles;
    const TakeOutcomes &m_outcomes;
    Sources m_sources;
    Parts m_p;
};
