#pragma once
// The one authenticated client of the maker's REST service.
//
// Every operation builds an authorised request (bearer token from the secret
// store, a connected session in the user defaults), sends it through one
// QNetworkAccessManager and reports failures as APIError, the transport's own
// TransportError, or json::DecodingError for an answer that does not decode.
// Reads ("GET", "HEAD") try the web proxy route first and then the node route;
// a 401 or 403 leads to one shared token renewal and one repeat.
//
// The instance lives on one thread (the application's main thread); its
// coroutines resume there and never block it.

#include "api/APIError.h"
#include "api/AnalyticsRecords.h"
#include "api/ChatRecords.h"
#include "api/ContextRecords.h"
#include "api/DictionaryRecords.h"
#include "api/ListRecords.h"
#include "api/MeetingRecords.h"
#include "api/MeetingsAPIError.h"
#include "api/PlanRecords.h"
#include "api/PlaybookRecords.h"
#include "api/SignInRecords.h"
#include "api/TranscriptionHistoryRecords.h"
#include "api/UserProfile.h"
#include "api/VoiceCommandRecords.h"
#include "analytics/core/DailyProductivityPoint.h"
#include "analytics/core/TimeRecords.h"
#include "foundation/ContactInfo.h"
#include "foundation/ContactSyncResponse.h"
#include "voicecommands/core/VoiceCommandInputs.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QNetworkRequest>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

#include <QCoroTask>

class QNetworkAccessManager;
class ChatStream;
class Scheduler;
class SessionCredentialStore;
class VantorixSessionManager;
class UserDefaults;

// The hosted web site that serves the web proxy route (a build setting).
#ifndef VANTORIX_WEB_ORIGIN
#define VANTORIX_WEB_ORIGIN "https://vantorix.app"
#endif

class APIService : public QObject {
    Q_OBJECT
public:
    // Where the two routes go. Empty fields follow the settings: the API origin
    // is apiBaseURL(), the web origin the local server's (localWebBaseURL())
    // with "useLocalServer" on and the hosted web site otherwise.
    struct Origins {
        QString api;
        QString web;
    };

    // The settings (read at each use) hold the connected user
    // ("connected_user_email" …) and the local-server switch; deadlines of
    // requests run on the scheduler; the credentials hold the access token.
    struct Services {
        std::function<UserDefaults &()> settings;
        Scheduler &scheduler;
        SessionCredentialStore &credentials;
        // The device identifier, the end of a session whose renewal failed,
        // the clearing of earlier versions' plain tokens.
        VantorixSessionManager &session;
        // The network manager the requests go through (not owned; shared
        // with other services); none: one of its own.
        QNetworkAccessManager *network = nullptr;
    };

    explicit APIService(Services services, Origins origins = {}, QObject *parent = nullptr);
    ~APIService() override;

    using Answer = EmailSignInAnswer;
    using CreateResponse = DictionaryWordResponse;
    using UpdateResponse = DictionaryWordResponse;

    static inline const QString kHostedWebOrigin = QStringLiteral(VANTORIX_WEB_ORIGIN);
    static constexpr int kRequestTimeoutMs = 60000;
    // The largest answer a structured request reads: far above the largest
    // collection of a user (some hundred thousand list items), below what
    // would strain the program's memory once parsed.
    static constexpr qint64 kMostAnswerBytes = 32LL * 1024 * 1024;
    static constexpr int kTelemetryTimeoutMs = 8000;
    // Contacts go up in requests of at most this many, each within the request
    // time-out however large the address book.
    static constexpr qsizetype kContactsPerUpload = 500;
    // The most taken batches remembered for sets not yet up whole.
    static constexpr qsizetype kMostRememberedContactBatches = 1000;

    QNetworkAccessManager &session() const { return *m_session; }

    // ---- Requests and routes ----------------------------------------------
    // A token is stored, "connected_user_email" is not empty and
    // "is_connected_to_webapp" is true.
    bool hasConnectedSession() const;
    // Brings "lists", "/lists", "/api/vantorix/lists" to "/vantorix/lists".
    static QString normalizedPath(const QString &path);
    // One path segment, percent-encoded so that it cannot leave its place in the
    // path ("/", "?", "#", "%", "&", "=", "+" encoded); "", "." and ".." are
    // refused with APIError::invalidURL.
    static QString pathSegment(const QString &identifier);
    // One query value, percent-encoded the same way (may be empty).
    static QString queryValue(const QString &value);
    // Plain http only to a loopback host; anything else must be https.
    static bool isAllowedOrigin(const QUrl &url);

    QString apiOrigin() const;
    QString webOrigin() const;
    // The web origin the settings name, for a client of the web routes made
    // outside this service.
    static QString webOriginFor(const UserDefaults &settings);
    // The web origin followed by "/api/vantorix".
    QString webBaseURL() const;

    // The "node" route: the API origin plus the normalised path. Throws
    // APIError::authenticationRequired or APIError::invalidURL.
    QNetworkRequest authorizedRequest(const QString &path, const QString &method) const;
    // The "web proxy" route: webBaseURL() plus the path without "/vantorix".
    QNetworkRequest webProxyRequest(const QString &path, const QString &method) const;

    // Sends path/method/body on each route in turn and hands back the body of
    // the first 2xx answer; renews the token once on 401 or 403.
    QCoro::Task<QByteArray> structuredRequest(QString path, QString method,
                                              std::optional<QByteArray> body = std::nullopt, bool isRetry = false);
    // One renewal per instance at a time; callers that fail meanwhile wait for
    // its outcome. usedToken is the token the failed request carried: when the
    // stored token has changed since, it was renewed already and nothing is sent.
    QCoro::Task<bool> refreshTokenIfNeeded(int statusCode, QString context,
                                           std::optional<QString> usedToken = std::nullopt);
    // Asks "/vantorix/connect-device" for a fresh token of this device and
    // stores it; nothing when there is no token or the renewal fails. Every
    // renewal of the instance (this one, refreshTokenIfNeeded's) is the same
    // one while it runs: a caller that comes meanwhile gets its outcome.
    QCoro::Task<std::optional<VantorixConnectSession>> reconnectDevice();
    // For a request refused with usedToken: after any renewal in flight, the
    // stored token when it is another one (the refusal raced a renewal and
    // the request may go once more with it); none otherwise.
    QCoro::Task<std::optional<QString>> tokenRenewedSince(QString usedToken);

    // ---- Telemetry ------------------------------------------------------------
    // Fire and forget: returns at once; nothing reaches the caller.
    void sendTelemetry(const QVariantMap &event);

    // ---- Chat -----------------------------------------------------------------
    QCoro::Task<ChatResponse> sendChat(QString message, QString model, std::optional<QList<ChatRequestMessage>> history,
                                       bool enableFunctions);
    // Starts the request at once; the caller owns the stream, and destroying it
    // stops the reading.
    std::unique_ptr<ChatStream> streamChat(const QString &message, const QString &model,
                                           const std::optional<QList<ChatRequestMessage>> &history,
                                           bool enableFunctions);

    // ---- Contacts -------------------------------------------------------------
    // A batch the service took is remembered (with its answer) until the
    // whole set has gone up: after a failed batch, the next upload of the
    // set sends only the batches that were not taken.
    QCoro::Task<ContactSyncResponse> uploadContacts(QList<ContactInfo> contacts,
                                                    std::optional<QString> deviceID = std::nullopt);

    // ---- Sign-in and device connection ----------------------------------------
    QCoro::Task<VantorixConnectSession> connectDevice(QString connectToken, std::optional<QString> email = std::nullopt,
                                                      std::optional<QString> deviceID = std::nullopt);
    QCoro::Task<void> startEmailSignIn(QString email);
    QCoro::Task<VantorixConnectSession> verifyEmailCode(QString email, QString code);
    QCoro::Task<QByteArray> postAuthRequest(QString path, QJsonObject body);
    // Stores the session: token into the secret store, then the user keys. When
    // the token cannot be saved nothing else is written and nothing is returned,
    // unless the session is a renewal: then the token is kept for this run.
    std::optional<VantorixConnectSession> storeSession(const VantorixConnectSession &session,
                                                       const std::optional<QString> &email, bool renewing = false);
    // timeoutMs bounds the whole answer (the sign-out does not wait long).
    QCoro::Task<bool> disconnectDevice(std::optional<QString> deviceID = std::nullopt,
                                       int timeoutMs = kRequestTimeoutMs);

    // ---- User profile and account ---------------------------------------------
    QCoro::Task<UserProfile> fetchUserProfile();
    QCoro::Task<UserProfile> updateTypingSpeed(int wpm);
    QCoro::Task<QString> currentUserID();
    void cacheConnectedUser(const UserProfile &profile);
    QCoro::Task<bool> deleteAccount(QString confirm, bool isRetry = false);

    // ---- Voice commands ---------------------------------------------------------
    QCoro::Task<QList<VoiceCommand>> fetchVoiceCommands();
    QCoro::Task<QList<ActionCatalogEntry>> fetchActionsCatalog();
    QCoro::Task<VoiceCommand> createVoiceCommand(VoiceCommandCreateInput input);
    QCoro::Task<VoiceCommand> updateVoiceCommand(QString id, VoiceCommandUpdateInput input);
    QCoro::Task<void> deleteVoiceCommand(QString id);
    QCoro::Task<VoiceCommandExecuteResult> executeVoiceCommand(QString commandID, QString transcribedText);

    // ---- Contexts, usage and plans ------------------------------------------------
    QCoro::Task<VantorixContexts> fetchContexts();
    QCoro::Task<VantorixUsageStatus> fetchUsageStatus();
    QCoro::Task<VantorixSubscription> fetchSubscription();
    QCoro::Task<QList<VantorixPlanPrice>> fetchPlans();

    // ---- Dictionary ---------------------------------------------------------------
    QCoro::Task<QList<DictionaryEntryResponse>> fetchDictionaryWords();
    QCoro::Task<DictionaryEntryResponse> createDictionaryWord(QString word, QString definition,
                                                              std::optional<QString> shortcut = std::nullopt);
    // Sends the whole entry; an empty or absent shortcut clears the stored one.
    QCoro::Task<DictionaryEntryResponse> updateDictionaryWord(QString id, QString word, QString definition,
                                                              std::optional<QString> shortcut = std::nullopt);
    QCoro::Task<void> deleteDictionaryWord(QString id);

    // ---- Dashboard, analytics and coach ---------------------------------------------
    QCoro::Task<DashboardStatsResponse> fetchDashboardStats();
    QCoro::Task<QList<DailyProductivityPoint>> fetchDailyProductivity(int days);
    QCoro::Task<QList<DailyProductivityResponse::App>> fetchAppUsage(int days);
    QCoro::Task<std::optional<qint64>> fetchTotalTakes(int days);
    QCoro::Task<CoachResponse> fetchCoach();
    QCoro::Task<CoachResponse> rebuildCoach();
    QCoro::Task<CoachResponse> setCoachEnabled(bool enabled);

    // ---- Transcription history ---------------------------------------------------------
    QCoro::Task<TranscriptionHistoryResponse> fetchTranscriptionHistory(int limit, int offset,
                                                                        std::optional<QString> platform = std::nullopt,
                                                                        bool isRetry = false);
    // Only an http(s) address is handed out; never fails.
    QCoro::Task<std::optional<QUrl>> fetchTranscriptionAudioURL(QString id);
    QCoro::Task<void> deleteTranscription(QString id, bool isRetry = false);

    // ---- Time tracking -------------------------------------------------------------------
    QCoro::Task<TimeSettingsResponse> fetchTimeSettings();
    QCoro::Task<TimeUploadResponse> uploadTimeSessions(QByteArray body);
    QCoro::Task<TimeRangeResponse> fetchTimeRange(QString from, QString to);
    QCoro::Task<TimeDayResponse> fetchTimeDay(QString day);
    // PUT of one change ({"enabled":…}, {"titles":…}, {"accept":id} …); the settings as they now stand.
    QCoro::Task<TimeSettingsResponse> updateTimeSettings(QJsonObject change);
    // Deletes the account's time data on the service.
    QCoro::Task<void> deleteTimeData();

    // ---- Lists ------------------------------------------------------------------------------
    QCoro::Task<QList<VantorixList>> fetchLists();
    QCoro::Task<VantorixList> createList(QString title, std::optional<QString> color = std::nullopt,
                                         std::optional<QString> icon = std::nullopt);
    QCoro::Task<VantorixList> updateList(QString id, std::optional<QString> title = std::nullopt,
                                         std::optional<QString> color = std::nullopt,
                                         std::optional<QString> icon = std::nullopt);
    QCoro::Task<void> deleteList(QString id);
    QCoro::Task<QList<VantorixListItem>> fetchListItems(QString listID);
    QCoro::Task<VantorixListItem> createListItem(QString listID, QString content,
                                                 std::optional<QString> dueDate = std::nullopt,
                                                 std::optional<QString> notes = std::nullopt);
    QCoro::Task<void> deleteListItem(QString listID, QString itemID);
    // PUT of "is_completed" alone; the answer's item.
    QCoro::Task<VantorixListItem> setListItemCompleted(QString listID, QString itemID, bool completed);

    // ---- Playbooks ----------------------------------------------------------------------------
    QCoro::Task<QList<VantorixPlaybook>> fetchPlaybooks();
    QCoro::Task<VantorixPlaybook> fetchPlaybook(QString id);
    QCoro::Task<VantorixPlaybook> createPlaybook(QString name, std::optional<QString> description = std::nullopt,
                                                 std::optional<QString> systemPrompt = std::nullopt,
                                                 std::optional<QStringList> triggerPhrases = std::nullopt);
    QCoro::Task<VantorixPlaybook> updatePlaybook(QString id, std::optional<QString> name = std::nullopt,
                                                 std::optional<QString> description = std::nullopt,
                                                 std::optional<QString> systemPrompt = std::nullopt,
                                                 std::optional<QStringList> triggerPhrases = std::nullopt);
    QCoro::Task<void> deletePlaybook(QString id);
    QCoro::Task<VantorixPlaybookExample> addPlaybookExample(QString playbookID, QString input, QString output);
    QCoro::Task<VantorixPlaybookExample> updatePlaybookExample(QString playbookID, QString exampleID,
                                                               std::optional<QString> input = std::nullopt,
                                                               std::optional<QString> output = std::nullopt);
    QCoro::Task<void> deletePlaybookExample(QString playbookID, QString exampleID);

    // ---- Meetings ("/vantorix/meetings") ------------------------------------------------------
    // One request below "/vantorix/meetings" (path already holds its query),
    // 30 s for the whole answer; the body of a 2xx answer. A 401 leads to one
    // device reconnection (shared with every other renewal under way) and one
    // repeat; any other refusal throws MeetingsAPIError. No session:
    // APIError::authenticationRequired, nothing sent.
    QCoro::Task<QByteArray> meetingsRequest(QString path, QString method,
                                            std::optional<QJsonObject> body = std::nullopt, bool retried = false);
    // The refusal of a meetings request as the user is told it; path is the
    // part below "/vantorix/meetings".
    static MeetingsAPIError meetingsRefusal(int status, const QByteArray &body, const QString &path);
    // "?" and the encoded pairs that have a value, or "" when none has.
    static QString meetingsQueryString(const QList<QPair<QString, std::optional<QString>>> &pairs);
    static constexpr int kMeetingsTimeoutMs = 30000;

    QCoro::Task<VantorixUpcomingMeetings> upcomingMeetings(std::optional<QString> model, QStringList languages);
    QCoro::Task<QList<VantorixMeeting>> listMeetings(int limit);
    // The same list, with how many of its records could not be read (left out).
    struct MeetingList {
        QList<VantorixMeeting> meetings;
        int unreadable = 0;
    };
    QCoro::Task<MeetingList> listMeetingsCountingUnreadable(int limit);
    QCoro::Task<VantorixMeeting> meeting(QString id);
    QCoro::Task<VantorixMeeting> createMeeting(QString link, std::optional<VantorixUpcomingMeeting> event,
                                               std::optional<QString> model, QStringList languages);
    QCoro::Task<VantorixMeeting> stopMeeting(QString id);
    QCoro::Task<VantorixMeeting> retryMeeting(QString id);
    QCoro::Task<void> deleteMeeting(QString id);
    QCoro::Task<VantorixMeetingSettings> meetingSettings(std::optional<QString> model);
    QCoro::Task<VantorixMeetingSettings> updateMeetingSettings(QJsonObject changes);
    // The three steps of a recording made here: register it, ask where its
    // audio goes, report the finished upload.
    QCoro::Task<VantorixMeeting> createMeetingRecording(MeetingRecordingRegistration recording);
    QCoro::Task<RecordingUploadTarget> requestMeetingUpload(QString meetingID, QString contentType, qint64 bytes);
    QCoro::Task<VantorixMeeting> markMeetingUploaded(QString meetingID, QString contentType,
                                                     std::optional<double> durationSeconds,
                                                     std::optional<QString> endedAt);

    // ---- Internals shared with the chat stream ------------------------------------------------
    // An HTTP answer; status -1 when the answer was not HTTP.
    struct HttpReply {
        int status = -1;
        QByteArray body;
    };
    // Sends one request; throws TransportError when no answer came, or when
    // maxBodyBytes > 0 and the answer's body would pass it (it is not read
    // further).
    QCoro::Task<HttpReply> send(QNetworkRequest request, QByteArray method, std::optional<QByteArray> body,
                                qint64 maxBodyBytes = 0);
    // The description of an answer refused for its size.
    static QString answerTooLargeDescription(qint64 maxBodyBytes);

    // The client HTTP telemetry event of one chat request.
    struct ChatEventContext {
        QString requestID;
        QString flow; // "chat_http" or "chat_stream"
        QString model;
        qint64 startedNs = 0; // monotonic start
    };
    QVariantMap chatEvent(const ChatEventContext &ctx, const QString &event, const QString &status,
                          const QVariantMap &metadata, bool withDuration) const;
    // The chat request with its request id and body; throws like authorizedRequest.
    struct PreparedChat {
        QNetworkRequest request;
        QByteArray body;
        ChatEventContext ctx;
        QVariantMap startMetadata;
    };
    PreparedChat prepareChat(const QString &message, const QString &model,
                             const std::optional<QList<ChatRequestMessage>> &history, bool enableFunctions,
                             const QString &flow) const;

Q_SIGNALS:
    // The signed-in user's profile as the service last returned it (names,
    // photo), delivered on the main thread after the settings were updated.
    void profileReceived(const UserProfile &profile);

private:
    QNetworkRequest routeRequest(const QString &origin, const QString &path, const QString &method,
                                 const QString &token) const;
    QNetworkRequest plainRequest(const QString &path, int timeoutMs) const;
    QCoro::Task<QByteArray> getJson(QString path);
    QCoro::Task<QByteArray> sendJson(QString path, QString method, QJsonObject body);
    QCoro::Task<UserProfile> fetchProfileWithToken(QString token);

    Scheduler &scheduler() const { return m_s.scheduler; }
    // Runs the renewal this caller started and ends it for everyone waiting.
    QCoro::Task<std::optional<VantorixConnectSession>> runRenewal(std::shared_ptr<class TokenRenewal> renewal);
    QCoro::Task<std::optional<VantorixConnectSession>> requestDeviceSession();

    Services m_s;
    Origins m_origins;
    QNetworkAccessManager *m_session = nullptr;
    QMutex m_renewalMutex;
    std::shared_ptr<class TokenRenewal> m_renewal; // set while a renewal is in flight
    // The contacts batches the service took, by a digest of their body, while
    // their set has not gone up whole.
    QHash<QByteArray, ContactSyncResponse> m_contactBatchesTaken;
};
