#pragma once
// Everything the stand-in service keeps for one run: accounts, sessions, the
// users' data, the failure rules and scripts that tests install, and the record
// of the requests it has seen. Lives on the service's thread; not thread-safe.

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace devservice {

struct Session {
    QString token;
    QString userId;
    QString email;
    QString deviceId;
    bool revoked = false; // routes answer 401; the renewal by device id still works
    bool renewable = true; // false: the renewal is refused as well
};

struct User {
    QString id;
    QString email;
    QString companyId;
    QString firstName;
    QString lastName;
    QString profilePic;
    std::optional<qint64> testedTypingWpm;
    bool isPremium = false;
    bool isAcademic = false;
};

// One account's meetings (MeetingRoutes.cpp): meetings, calendar events, the
// notetaker settings, and a refusal every meetings route gives ("not_offered":
// 404 {"error":"Not found"}; "payment": 402 with detail.message/upgrade_url).
struct MeetingsData {
    QList<QJsonObject> meetings; // newest first
    QList<QJsonObject> events; // upcoming calendar events, without "meeting"
    QJsonObject calendars{{QStringLiteral("google"), false}, {QStringLiteral("outlook"), false}};
    QJsonObject settings; // the effective settings; empty: the defaults
    QString refusal;
    QJsonObject refusalDetail;
    QHash<QString, qint64> uploadedBytes; // meeting id -> audio bytes received
    // The upload store behind the signed targets: what arrived, by meeting id.
    QHash<QString, QByteArray> uploads;
    // The signed targets handed out: meeting id -> {signature, expiry in ms since 1970}.
    QHash<QString, std::pair<QString, qint64>> uploadSignatures;
    // Control: targets live this long (seconds; negative: expired at once), and
    // an address given in place of the signed one (a file: or plain http one …).
    qint64 uploadTargetSeconds = 900;
    QString uploadTargetOverride;
};

// The data of one account. Resources are kept in the JSON form they are served in.
struct UserData {
    QList<QJsonObject> commands;
    QList<QJsonObject> words;
    QList<QJsonObject> lists; // without "items"/"item_count"; those are computed
    QList<QJsonObject> listItems;
    QList<QJsonObject> playbooks; // without "examples"/"example_count"
    QList<QJsonObject> examples;
    // Controls of the playbook answers: leave out "example_count" and
    // "examples"; serve this "updated_at" instead of the stored one.
    bool playbooksWithoutCounts = false;
    std::optional<QString> playbookUpdatedAt;
    QList<QJsonObject> transcriptions; // newest first
    QHash<QString, QByteArray> transcriptionAudio; // id -> WAV bytes
    QHash<QString, QString> mediaSignatures; // id -> secret of its audio address
    // A take's identity (the request id it carries over the socket and over
    // HTTP alike) -> the id of its kept dictation: a take is kept once.
    QHash<QString, QString> transcriptionOfTake;
    QList<QJsonObject> contacts;
    QHash<QString, QByteArray> recordings; // active recordings: recording id -> audio
    QList<QJsonObject> timeSessions; // {"app","start","end","site"?,"title"?} with epoch ms in "s_ms"/"e_ms"
    QString timeZone = QStringLiteral("UTC");
    QJsonObject timeSettings; // TimeSettingsResponse
    int timeBuildingAnswers = 0; // range and day answers still to say "building": true
    QJsonObject coach; // CoachResponse
    QJsonObject contexts; // VantorixContexts
    QJsonObject subscription; // VantorixSubscription
    std::optional<QJsonObject> usage; // a usage status set by a control, served as it is
    std::optional<QJsonArray> plans; // this account's price list, set by a control
    MeetingsData meetings;
};

struct RecordedRequest {
    QString origin; // "api" or "web"
    QString method;
    QString path; // as received, query included
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QMap<QString, QString> formFields; // text parts of a multipart body
    QByteArray formFile; // the "audio_file" part of a multipart body
    int status = 0; // 0: stalled or dropped
    QDateTime at;

    QByteArray header(const QByteArray &name) const; // case-insensitive, empty when absent
    QJsonObject json() const; // the body as an object, empty otherwise
    QString pathWithoutQuery() const;
};

enum class FailureAction {
    Respond, // answer with status/body
    Stall, // accept the request and never answer
    Drop, // close the connection without an answer
    Delay, // give the route's own answer, delayMs late
    Cut, // send the status line, headers and half the body, then close
    Redirect, // answer status (a 3xx) with "Location: location" and no body
    Trickle, // send the status line and headers, then the body one byte every delayMs
};

struct FailureRule {
    QString method; // empty: any method
    QString path; // canonical path without query ("/vantorix/lists"); a trailing '*' matches a prefix
    QString origin; // empty: both routes; "api" or "web"
    FailureAction action = FailureAction::Respond;
    int status = 500;
    QByteArray body = R"({"success":false,"error":"Injected failure"})";
    QByteArray contentType = "application/json";
    int times = 1; // how many requests it applies to; -1: always
    int passFirst = 0; // how many matching requests go through untouched before it applies
    int delayMs = 0; // Respond, Delay and Cut answer this late; Trickle's pause per byte
    QByteArray location; // Redirect: where the answer points
};

// What "/vantorix/chat" answers next. Without a script the answer echoes the message.
struct ChatScript {
    QString reply; // "response" of the whole answer; the stream's text
    QJsonArray functionCalls; // whole answer: "function_calls", left out when empty
    std::optional<bool> hasFunctionCalls;
    QStringList deltas; // stream pieces; empty: the reply split after each blank
    QString streamError; // stream: after the pieces, one line {"error": ...}
    bool closeWithoutDone = false; // stream: close the connection instead of {"done": true}
    int deltaDelayMs = 0; // stream: pause before each piece
    QList<QByteArray> rawLines; // stream: sent as they are, each with "\n", instead of all above
    // Whole answer and chat-mode transcription: "recording_command", left out when empty.
    QJsonObject recordingCommand;
    // Whole answer: the status, and the error members sent beside "response"
    // (a "detail" text, an "error" object or text; undefined: left out).
    int status = 200;
    QJsonValue detail = QJsonValue(QJsonValue::Undefined);
    QJsonValue error = QJsonValue(QJsonValue::Undefined);
};

class DevService;

class DevServiceState {
public:
    DevServiceState();

    // Accounts and sessions
    User &userForEmail(const QString &email); // made on first use
    User *userById(const QString &id);
    UserData &data(const QString &userId);
    // Every account's data made so far.
    QList<UserData *> allData();
    // The account whose dictation `id` has the audio address secret `sig`.
    const UserData *ownerOfMedia(const QString &id, const QString &sig) const;
    Session createSession(const QString &userId, const QString &deviceId);
    Session *sessionForToken(const QString &token); // revoked ones included
    // The session of an "Authorization: Bearer <token>" value that is not revoked.
    Session *authorize(const QByteArray &authorizationHeader);
    QString issueConnectToken(const QString &email);
    std::optional<Session> redeemConnectToken(const QString &connectToken, const QString &deviceId);
    // Renewal by device id for the holder of a known token; nullopt when refused.
    std::optional<Session> renew(const QByteArray &authorizationHeader, const QString &deviceId);
    void revokeToken(const QString &token, bool renewable = true);
    void revokeAllTokens(bool renewable = true);
    void endSessionsOfUser(const QString &userId);
    void deleteUser(const QString &userId); // account, data and sessions
    void endSessionsOfDevice(const QString &userId, const QString &deviceId);
    void failRenewals(int times); // -1: always, 0: stop failing
    int renewalCount() const { return m_renewals; }

    // E-mail sign-in; the code itself is readable only through DevService::emailCode.
    void startEmailSignIn(const QString &email);
    std::optional<Session> verifyEmailCode(const QString &email, const QString &code, const QString &deviceId,
                                           QString *error);

    // Failure rules
    void addFailure(const FailureRule &rule);
    void clearFailures();
    std::optional<FailureRule> takeFailure(const QString &origin, const QString &method, const QString &path);

    // Scripts
    void scriptChat(const ChatScript &script);
    // GET /vantorix/models answers this body with this status (any body: a test scripts it).
    QByteArray modelsBody = QByteArrayLiteral(
        "{\"chat\":[{\"code\":\"gpt-5.6-luna\",\"name\":\"Luna\",\"default\":true},"
        "{\"code\":\"gpt-5.6-sol\",\"name\":\"Sol\"}]}");
    int modelsStatus = 200;
    ChatScript nextChat(const QString &message);
    void scriptTranscription(const QString &text);
    QString nextTranscription();
    QString defaultTranscription = QStringLiteral("This is a scripted transcript.");
    // What a take's audio (16 kHz 16-bit mono samples) is heard as. The
    // transcription socket installs its transcriber here, so that an uploaded
    // take and a streamed one are heard the same way; without one, the
    // scripted transcription answers.
    using AudioTranscriber = std::function<QString(const QByteArray &pcm16le)>;
    void setAudioTranscriber(AudioTranscriber transcriber) { m_audioTranscriber = std::move(transcriber); }
    QString transcribeAudio(const QByteArray &pcm16le);
    // The same, answered later on the service's thread: a transcriber that
    // hears audio on workers (speech recognition) sets the later form, so that
    // a route waiting for the text holds up no other request.
    using LaterAudioTranscriber = std::function<void(const QByteArray &pcm16le, std::function<void(QString)> done)>;
    void setLaterAudioTranscriber(LaterAudioTranscriber transcriber)
    {
        m_laterAudioTranscriber = std::move(transcriber);
    }
    void transcribeAudioLater(const QByteArray &pcm16le, std::function<void(QString)> done);

    // Request record: the newest kRecordLimit requests. Indexes count from the
    // first request of the run, so they stay valid when old entries are dropped.
    static constexpr int kRecordLimit = 5000;
    int record(const RecordedRequest &request);
    void setRecordedStatus(int index, int status);
    QList<RecordedRequest> requests() const { return m_requests; }
    QList<RecordedRequest> requestsTo(const QString &method, const QString &path) const;
    QList<QJsonObject> telemetryEvents() const;
    void clearRequests();

    QString newId() const;
    // One heard take added to the front of the user's history, as the service keeps
    // a take whether it came over HTTP or the socket: its text and word count, the
    // start's model, language and application (`details`), and its sound (a WAVE
    // file) for the audio address. Returns the stored item. A take heard again
    // under the same `takeId` (sent both ways, or a second attempt) is kept
    // once: the item kept first is returned and nothing is added.
    QJsonObject storeTranscription(const QString &userId, const QString &text, const QJsonObject &details,
                                   const QByteArray &wav, const QString &takeId = {});
    // Words the user has dictated so far (the free plan's count).
    qint64 wordsUsed(const QString &userId);
    static QString timestamp(const QDateTime &at = QDateTime::currentDateTimeUtc());

    QJsonObject runtimeConfig; // VantorixRuntimeConfig as served
    QJsonArray plans; // the "plans" of "/vantorix/plans"
    // The account the web sign-in page signs in (its redirect carries a connect token for it).
    QString webLoginEmail;
    QJsonArray actionsCatalog; // the "actions" of "/vantorix/commands/actions"

    // The site icons the web port serves in place of the sites and the icon
    // service: "/favicon.ico" by the request's Host name, "/ip3/<host>.ico" by
    // the host in the path. A host not listed answers 404. Each request is
    // noted as "<host>/favicon.ico" or "ip3/<host>".
    enum class SiteIcon { Png, TinyPng, Html, Missing, Stall };
    QHash<QString, SiteIcon> siteIcons;
    QHash<QString, SiteIcon> serviceIcons;
    QStringList siteIconRequests;

private:
    friend class DevService;
    struct PendingCode {
        QString code;
        int attemptsLeft = 5;
        QDateTime expires;
    };
    QHash<QString, User> m_users; // by id
    QHash<QString, QString> m_userIdByEmail; // lower-case e-mail -> id
    QHash<QString, UserData> m_data;
    QHash<QString, Session> m_sessions; // by token
    QHash<QString, QString> m_connectTokens; // token -> e-mail
    QHash<QString, PendingCode> m_codes; // lower-case e-mail -> code
    QList<FailureRule> m_failures;
    QList<ChatScript> m_chatScripts;
    QStringList m_transcriptionScripts;
    AudioTranscriber m_audioTranscriber;
    LaterAudioTranscriber m_laterAudioTranscriber;
    QList<RecordedRequest> m_requests;
    int m_droppedRequests = 0;
    int m_failRenewals = 0;
    int m_renewals = 0;
};

} // namespace devservice
