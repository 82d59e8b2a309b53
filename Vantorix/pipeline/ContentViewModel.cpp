#include "ContentViewModel.h"

#include "ClientEvent.h"
#include "HTTPTranscriptionRequest.h"
#include "ResponseTiming.h"
#include "TakeControl.h"
#include "TakeFiles.h"
#include "TranscriptionPrompt.h"

#include "api/APIService.h"
#include "api/NetworkAccess.h"
#include "api/RequestDeadline.h"
#include "api/RuntimeConfigManager.h"
#include "foundation/AppSettings.h"
#include "foundation/Color.h"
#include "foundation/FileLog.h"
#include "foundation/SessionCredentialStore.h"
#include "foundation/VantorixSessionManager.h"
#include "transcription/DictationLanguages.h"
#include "audio/UnsentRecordings.h"
#include "transcription/OpenRouterCustomModels.h"
#include "transcription/OpenRouterTranscription.h"
#include "transcription/WebSocketService.h"

#include "platform/ContactsProvider.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTextBoundaryFinder>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>
#include <QCoroTask>

#include <algorithm>
#include <cmath>

namespace {

const QString kChatStatusWaiting = QStringLiteral("Waiting for AI response...");

class ReplyCall : public HTTPCall {
public:
    explicit ReplyCall(QNetworkReply *reply) : m_reply(reply) {}
    void cancel() override
    {
        if (m_reply) {
            m_cancelled = true;
            m_reply->abort();
        }
    }
    bool cancelled() const { return m_cancelled; }

private:
    QPointer<QNetworkReply> m_reply;
    bool m_cancelled = false;
};

QNetworkAccessManager &sharedNetwork()
{
    static QNetworkAccessManager *nam = newNetworkAccessManager();
    return *nam;
}

// The upload's time-out bounds the whole answer from the moment the take is
// sent; an answer that has not come by then counts as timed out.
std::shared_ptr<HTTPCall> postWithNetwork(const QNetworkRequest &given, const QByteArray &body,
                                          ContentViewModel::HTTPCompletion completion, Scheduler &scheduler)
{
    QNetworkRequest request(given);
    refuseRedirects(request);
    QNetworkReply *reply = sharedNetwork().post(request, body);
    RequestDeadline::arm(reply, request.transferTimeout(), scheduler);
    auto call = std::make_shared<ReplyCall>(reply);
    std::weak_ptr<ReplyCall> weak = call;
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, weak, completion = std::move(completion)] {
        reply->deleteLater();
        // A reply ends as cancelled both when we cancel it and when a time-out
        // (Qt's idle one or our own deadline) aborted it; only our own cancel
        // sets the flag, so anything else counts as timed out.
        const auto call = weak.lock();
        const bool cancelledByUs = call && call->cancelled();
        const bool expired = RequestDeadline::expired(reply)
            || (reply->error() == QNetworkReply::OperationCanceledError && !cancelledByUs);
        const QNetworkReply::NetworkError error = expired ? QNetworkReply::TimeoutError : reply->error();
        const QString errorText = expired ? RequestDeadline::description() : reply->errorString();
        const QByteArray data = isTransportError(error) ? QByteArray() : reply->readAll();
        const HTTPAnswerInput answer = answerInputFromReply(
            error, errorText, reply->attribute(QNetworkRequest::HttpStatusCodeAttribute),
            reply->header(QNetworkRequest::ContentLengthHeader), data);
        completion(answer);
    });
    return call;
}

std::optional<QByteArray> readWholeFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return std::nullopt;
    }
    return file.readAll();
}

std::pair<std::optional<QByteArray>, QString> readTakeFile(const QString &path)
{
    QString error;
    auto bytes = readWholeFile(path, &error);
    return {bytes, error};
}

} // namespace

ContentViewModel::ContentViewModel(QObject *parent) : ContentViewModel(Services(), parent) {}

ContentViewModel::ContentViewModel(Services services, QObject *parent) : QObject(parent), m_s(std::move(services))
{
    if (!m_s.defaults)
        m_s.defaults = &UserDefaults::standard();
    m_defaults = m_s.defaults;
    if (!m_s.clock)
        m_s.clock = &Clock::shared();
    if (!m_s.scheduler)
        m_s.scheduler = &Scheduler::shared();
    if (!m_s.notifications)
        m_s.notifications = &NotificationCenter::defaultCenter();
    if (!m_s.socket) {
        m_ownedSocket = std::make_unique<WebSocketDictationSocket>(WebSocketService::shared());
        m_s.socket = m_ownedSocket.get();
    }
    if (!m_s.loginItems)
        m_s.loginItems = &LoginItemService::shared();
    if (!m_s.contacts)
        m_s.contacts = &ContactsProvider::shared();
    if (!m_s.sendTelemetry)
        m_s.sendTelemetry = [](const QVariantMap &event) { APIService::shared().sendTelemetry(event); };
    if (!m_s.deviceID)
        m_s.deviceID = [] { return VantorixSessionManager::deviceID(); };
    if (!m_s.accessToken)
        m_s.accessToken = [] { return SessionCredentialStore::loadAccessToken(); };
    if (!m_s.defaultChatModel)
        m_s.defaultChatModel = [] { return RuntimeConfigManager::currentDefaultChatModel(); };
    if (!m_s.agentASREngine)
        m_s.agentASREngine = [] { return AppSettings::shared().agentASREngine(); };
    if (!m_s.authorizedRequest)
        m_s.authorizedRequest = [](const QString &path, const QString &method) {
            return APIService::shared().authorizedRequest(path, method);
        };
    if (!m_s.post)
        m_s.post = [scheduler = m_s.scheduler](const QNetworkRequest &request, const QByteArray &body,
                                               HTTPCompletion completion) {
            return postWithNetwork(request, body, std::move(completion), *scheduler);
        };
    if (!m_s.frontmostApplicationName)
        m_s.frontmostApplicationName = [] { return takes::frontmostApplicationName(); };
    if (!m_s.openRouterTranscribe)
        m_s.openRouterTranscribe = [](QByteArray audio, QString model, QString language,
                                      std::function<void(int)> onRetry,
                                      std::shared_ptr<OpenRouterTranscription::Cancellation> cancellation)
            -> QCoro::Task<QString> {
            const auto key = OpenRouterTranscription::loadKey();
            if (!key)
                throw OpenRouterTranscription::Failure(QStringLiteral("Save your OpenRouter key in Settings first."));
            auto request = OpenRouterTranscription::makeRequest(audio, model, language, *key);
            co_return co_await OpenRouterTranscription::transcribe(sharedNetwork(), std::move(request),
                                                                   std::move(onRetry), std::move(cancellation));
        };
    if (!m_s.keepUnsent)
        m_s.keepUnsent = [](const QString &file, const QString &reason, double seconds,
                            const std::optional<TakeTranslation> &translation) {
            std::optional<UnsentRecordings::Translation> kept;
            if (translation)
                kept = UnsentRecordings::Translation{translation->from, translation->to};
            return UnsentRecordings::shared().keep(file, reason, seconds, kept);
        };
    if (!m_s.uptime)
        m_s.uptime = [clock = m_s.clock] { return double(clock->monotonicMs()) / 1000.0; };
    if (!m_s.reconnectDevice)
        m_s.reconnectDevice = [] { return APIService::shared().reconnectDevice(); };
    if (!m_s.httpTransferTimeoutMs)
        m_s.httpTransferTimeoutMs = [](double seconds) { return int(httpTranscriptionTimeoutSeconds(seconds) * 1000.0); };
    if (!m_s.retryUnsent)
        m_s.retryUnsent = [] { UnsentRecordings::shared().retryNow(); };

    m_keepFillerWords = m_defaults->boolValue(QStringLiteral("keepFillerWords"));
    verboseLog(QStringLiteral("[ContentViewModel INIT] Initialized WITHOUT AVAudioEngine (lazy initialization)."));
    loadPreferences();

    // The model list starts from the cache (or a placeholder for the selected
    // code) and follows the catalogue; the selection is shared both ways.
    m_catalog = new TranscriptionModelCatalog(nullptr, this);
    m_catalog->setAvailableModels(cachedTranscriptionModels(m_selectedModel));
    m_catalog->setSelectedModel(m_selectedModel);
    m_catalog->refreshCustomTranscriptionModels();
    connect(m_catalog, &TranscriptionModelCatalog::availableModelsChanged, this,
            &ContentViewModel::availableModelsChanged);
    connect(m_catalog, &TranscriptionModelCatalog::selectedModelChanged, this,
            [this](const QString &code) { setSelectedModel(code); });
    connect(this, &ContentViewModel::selectedModelChanged, m_catalog,
            [this] { m_catalog->setSelectedModel(m_selectedModel); });
    bindWebSocketCallbacks();

    // The unsent store's sender and its pruning belong to the re-delivery
    // service the shell installs on the same store; here only the retry when
    // the socket connects. The current state counts as the first change, so a
    // socket that is already connected retries once now.
    {
        QPointer<ContentViewModel> self(this);
        m_s.socket->setOnConnectedChanged([self](bool connected) {
            if (self)
                self->socketConnectionChanged(connected);
        });
        socketConnectionChanged(m_s.socket->isConnected());
    }
    refreshDeviceConnection();
    if (m_s.fetchModelCatalog)
        m_catalog->fetchTranscriptionModels(0);
    // The address book is not looked at before onboarding is done.
    if (m_defaults->boolValue(QStringLiteral("has_completed_onboarding")))
        checkContactsPermission();
    refreshAccessibilityStatus();
    {
        QPointer<ContentViewModel> self(this);
        m_s.notifications->observe(QStringLiteral("VantorixRuntimeConfigUpdated"), this, [self](const Notification &) {
            if (self)
                self->adoptRuntimeConfigOnMain();
        });
    }
}

QStringList ContentViewModel::unsetHooks() const
{
    QStringList unset;
    auto check = [&unset](const auto &hook, const char *name) {
        if (!hook)
            unset << QString::fromLatin1(name);
    };
    check(onTranscriptionComplete, "onTranscriptionComplete");
    check(onPartialTranscript, "onPartialTranscript");
    check(onCaptureIdle, "onCaptureIdle");
    check(getDictionaryString, "getDictionaryString");
    check(uploadActiveRecording, "uploadActiveRecording");
    check(sendVoiceChatOverHTTP, "sendVoiceChatOverHTTP");
    check(activateRecordingMode, "activateRecordingMode");
    check(showActiveRecordingStopped, "showActiveRecordingStopped");
    check(prewarmAudioEngine, "prewarmAudioEngine");
    check(fetchContacts, "fetchContacts");
    check(focusSnapshot, "focusSnapshot");
    check(intentRoutingAvailable, "intentRoutingAvailable");
    check(warmUpIntentRouter, "warmUpIntentRouter");
    check(prewarmMenuActions, "prewarmMenuActions");
    check(loadVoiceCommandsIfNeeded, "loadVoiceCommandsIfNeeded");
    check(microphoneAuthorized, "microphoneAuthorized");
    check(checkPermissionAndSetup, "checkPermissionAndSetup");
    check(playStartCue, "playStartCue");
    check(localASRReady, "localASRReady");
    check(localASRTranscribe, "localASRTranscribe");
    check(openWebPage, "openWebPage");
    check(accessibilityTrusted, "accessibilityTrusted");
    check(m_s.voiceCommandEntries, "Services::voiceCommandEntries");
    return unset;
}

QString ContentViewModel::takesDirectory()
{
    return takes::takesDirectory();
}

void ContentViewModel::socketConnectionChanged(bool connected)
{
    if (m_lastSocketConnected == connected)
        return;
    m_lastSocketConnected = connected;
    if (connected)
        m_s.retryUnsent();
}

QList<TranscriptionModel> ContentViewModel::availableModels() const
{
    return m_catalog->availableModels();
}

ContentViewModel::~ContentViewModel()
{
    for (Scheduler::TimerId *id : {&m_timeoutTimer, &m_hedgeTimer, &m_watchdogTimer, &m_toastTimer,
                                   &m_commandIconTimer, &m_startTimeoutTimer, &m_tailFallbackTimer,
                                   &m_captureStartTimer})
        cancelTimer(*id);
    if (m_s.socket) {
        m_s.socket->setHandlers({});
        m_s.socket->setOnConnectedChanged({});
    }
}

// ---------------------------------------------------------------------------
// helpers

QDateTime ContentViewModel::now() const
{
    return m_s.clock->now();
}

double ContentViewModel::msSince(const QDateTime &t) const
{
    return clientevent::millisecondsBetween(t, now());
}

void ContentViewModel::queueOnMain(std::function<void()> fn)
{
    QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
}

void ContentViewModel::cancelTimer(Scheduler::TimerId &id)
{
    if (id != 0) {
        m_s.scheduler->cancel(id);
        id = 0;
    }
}

void ContentViewModel::callCompletion(const QString &text)
{
    if (onTranscriptionComplete)
        onTranscriptionComplete(text);
}

// ---------------------------------------------------------------------------
// derived values and preferences

std::optional<TakeTranslation> ContentViewModel::effectiveTranslation() const
{
    if (activeTranslation)
        return activeTranslation;
    if (m_translationEnabled)
        return TakeTranslation{QStringLiteral("auto"), m_selectedTranslationLanguage};
    return std::nullopt;
}

bool ContentViewModel::isSignedIn()
{
    QString email = m_userEmail;
    if (email.isEmpty())
        email = m_defaults->string(QStringLiteral("connected_user_email")).value_or(QString());
    if (email.isEmpty())
        return false;
    const auto token = m_s.accessToken();
    if (!token || token->isEmpty())
        return false;
    setUserEmail(email);
    m_defaults->setString(QStringLiteral("connected_user_email"), email);
    m_defaults->setBool(QStringLiteral("is_connected_to_webapp"), true);
    return true;
}

void ContentViewModel::dictationLanguagesDidSet()
{
    setSelectedLanguage(m_dictationLanguages.size() == 1 ? m_dictationLanguages.first() : QStringLiteral("auto"));
    m_defaults->set(QStringLiteral("dictationLanguages"), m_dictationLanguages);
    m_defaults->setString(QStringLiteral("selectedLanguage"), m_selectedLanguage);
}

void ContentViewModel::loadPreferences()
{
    auto boolOrTrue = [this](const char *key) {
        const QVariant v = m_defaults->object(QString::fromLatin1(key));
        return v.typeId() == QMetaType::Bool ? v.toBool() : true;
    };
    setIsPremiumUser(m_defaults->boolValue(QStringLiteral("isPremiumUser")));
    setRealTimePreviewEnabled(m_defaults->boolValue(QStringLiteral("realTimePreviewEnabled")));
    setTranslationEnabled(m_defaults->boolValue(QStringLiteral("translationEnabled")));
    setPrivacyModeEnabled(boolOrTrue("privacyModeEnabled"));
    setAutoStartEnabled(boolOrTrue("autoStartEnabled"));
    setStackOverlappingRecordings(boolOrTrue("stackOverlappingRecordings"));
    setEnableFunctions(boolOrTrue("enableFunctions"));
    setChatModeEnabled(boolOrTrue("chatModeEnabled"));
    setSelectedModel(m_defaults->string(QStringLiteral("selectedModel")).value_or(QStringLiteral("microsoft/mai-transcribe-2")));
    setCustomPrompt(m_defaults->string(QStringLiteral("customPrompt")).value_or(QString()));
    setSelectedTranslationLanguage(m_defaults->string(QStringLiteral("selectedTranslationLanguage")).value_or(QStringLiteral("en")));

    QStringList languages;
    if (const auto stored = m_defaults->stringArray(QStringLiteral("dictationLanguages"))) {
        languages = normalizedLanguageCodes(*stored);
    } else {
        const auto selected = m_defaults->string(QStringLiteral("selectedLanguage"));
        if (m_defaults->boolValue(QStringLiteral("has_completed_onboarding"))) {
            if (selected && !selected->isEmpty() && *selected != QLatin1String("auto"))
                languages = suggestedDictationLanguages(*selected);
        } else {
            languages = suggestedDictationLanguages(selected);
        }
    }
    m_dictationLanguages = languages;
    Q_EMIT dictationLanguagesChanged();
    dictationLanguagesDidSet();

    autoLogin();
    syncLaunchAtLogin();
    verboseLog(QStringLiteral("[ContentViewModel] Connection status loaded - Connected: %1")
                   .arg(m_defaults->boolValue(QStringLiteral("is_connected_to_webapp")) ? "true" : "false"));
}

void ContentViewModel::autoLogin()
{
    const auto tokenUsable = [this] {
        const auto token = m_s.accessToken();
        return token && !token->isEmpty();
    };
    const QString email = m_defaults->string(QStringLiteral("connected_user_email")).value_or(QString());
    if (!email.isEmpty()) {
        if (!tokenUsable())
            migrateLegacySessionToken(email);
        if (tokenUsable()) {
            if (!m_defaults->boolValue(QStringLiteral("is_connected_to_webapp"))) {
                m_defaults->setBool(QStringLiteral("is_connected_to_webapp"), true);
                m_defaults->synchronize();
                verboseLog(QStringLiteral("[ContentViewModel] Auto-login: Restored connection flag"));
            }
            setUserEmail(email);
            verboseLog(QStringLiteral("[ContentViewModel] Auto-login: Found existing credentials"));
            return;
        }
        invalidateSession(QStringLiteral("Found saved vantorix account state without a usable access token"), false,
                          true);
        verboseLog(QStringLiteral("[ContentViewModel] Auto-login: Found email without session token; requiring reconnect"));
        return;
    }
    // An account saved by an earlier version under another settings domain.
    for (const QString &name : VantorixSessionManager::legacyDefaultsSuiteNames()) {
        const auto suite = UserDefaults::suite(name);
        if (!suite)
            continue;
        const auto stored = VantorixSessionManager::storedEmail(*suite);
        if (!stored || stored->isEmpty())
            continue;
        const auto token = suite->string(QStringLiteral("access_token"));
        if (!token || token->isEmpty())
            continue;
        const auto migrated = VantorixSessionManager::migrateSession(*suite, *stored);
        setUserEmail(migrated.email.value_or(*stored));
        verboseLog(QStringLiteral("[ContentViewModel] Auto-login: Found credentials in domain %1").arg(name));
        showToastMessage(QStringLiteral("✅ Auto-signed in as ") + *stored, ToastType::Success, 3);
        return;
    }
    verboseLog(QStringLiteral("[ContentViewModel] Auto-login: No existing credentials found"));
}

void ContentViewModel::savePreferences()
{
    UserDefaults::Batch batch(*m_defaults);
    m_defaults->setBool(QStringLiteral("isPremiumUser"), m_isPremiumUser);
    m_defaults->setBool(QStringLiteral("realTimePreviewEnabled"), m_realTimePreviewEnabled);
    m_defaults->setBool(QStringLiteral("privacyModeEnabled"), m_privacyModeEnabled);
    m_defaults->setString(QStringLiteral("selectedLanguage"), m_selectedLanguage);
    m_defaults->setString(QStringLiteral("selectedModel"), m_selectedModel);
    m_defaults->setString(QStringLiteral("customPrompt"), m_customPrompt);
    m_defaults->setBool(QStringLiteral("translationEnabled"), m_translationEnabled);
    m_defaults->setString(QStringLiteral("selectedTranslationLanguage"), m_selectedTranslationLanguage);
    m_defaults->setBool(QStringLiteral("autoStartEnabled"), m_autoStartEnabled);
    m_defaults->setBool(QStringLiteral("stackOverlappingRecordings"), m_stackOverlappingRecordings);
    m_defaults->setBool(QStringLiteral("enableFunctions"), m_enableFunctions);
    m_defaults->setBool(QStringLiteral("chatModeEnabled"), m_chatModeEnabled);
    const auto token = m_s.accessToken();
    const bool hasToken = token && !token->isEmpty();
    if (hasToken && !m_userEmail.isEmpty()) {
        m_defaults->setString(QStringLiteral("connected_user_email"), m_userEmail);
        m_defaults->setBool(QStringLiteral("is_connected_to_webapp"), true);
    } else if (!hasToken) {
        m_defaults->remove(QStringLiteral("connected_user_email"));
        m_defaults->remove(QStringLiteral("connected_user_id"));
        m_defaults->setBool(QStringLiteral("is_connected_to_webapp"), false);
    }
    m_defaults->synchronize();
}

// ---------------------------------------------------------------------------
// dictionary and prompt

QList<DictionaryEntry> ContentViewModel::dictionaryPayload()
{
    QString raw;
    if (getDictionaryString)
        raw = getDictionaryString();
    else
        raw = m_defaults->string(QStringLiteral("vantorix_dictionary_json")).value_or(QString());
    const QList<DictionaryEntry> commands = m_s.voiceCommandEntries ? m_s.voiceCommandEntries() : QList<DictionaryEntry>();
    return m_dictionary.build(raw, commands, *m_defaults);
}

QString ContentViewModel::dictionaryJSONString()
{
    return DictionaryPayload::toJSONString(dictionaryPayload());
}

QStringList ContentViewModel::dictionaryWords()
{
    return DictionaryPayload::words(dictionaryPayload());
}

QString ContentViewModel::transcriptionPrompt() const
{
    return ::transcriptionPrompt(m_translationEnabled, m_selectedTranslationLanguage, translationLanguages(),
                                 m_customPrompt, m_s.frontmostApplicationName());
}

// ---------------------------------------------------------------------------
// pending request

double ContentViewModel::responseTimeout(double durationSeconds) const
{
    return timing::responseTimeout(durationSeconds, recentSuccessfulResponseLatenciesMs);
}

void ContentViewModel::takeSuccessfulLatency()
{
    if (!pendingNetworkRequest)
        return;
    timing::appendToHistory(recentSuccessfulResponseLatenciesMs, msSince(pendingNetworkRequest->startedAt));
}

void ContentViewModel::recordBaselineLatency(const QString &transport, double latencyMs, double durationSeconds)
{
    timing::appendToHistory(recentBaselineLatenciesMs, timing::baselineLatency(transport, latencyMs, durationSeconds));
}

void ContentViewModel::armResponseTimeout(const QUuid &id, double ms)
{
    cancelTimer(m_timeoutTimer);
    QPointer<ContentViewModel> self(this);
    m_timeoutTimer = m_s.scheduler->schedule(qint64(ms), this, [self, id] {
        if (!self)
            return;
        self->m_timeoutTimer = 0;
        self->handleResponseTimeout(id);
    });
}

void ContentViewModel::startPendingRequest(const QString &fileURL, PendingRequestMode mode, const QString &transport,
                                           std::optional<double> responseTimeoutMs, double durationSeconds,
                                           const std::optional<TakeTranslation> &translation)
{
    PendingNetworkRequest request;
    request.id = QUuid::createUuid();
    request.fileURL = fileURL;
    request.mode = mode;
    request.transport = transport;
    request.startedAt = now();
    request.recordedDurationSeconds = durationSeconds;
    request.responseTimeoutMs = responseTimeoutMs.value_or(responseTimeout(durationSeconds));
    request.expectedMs = timing::expectedLatencyMs(recentBaselineLatenciesMs, transport, durationSeconds);
    request.hedgeAfterMs = timing::hedgeAfterMs(request.expectedMs);
    request.translation = translation;
    pendingNetworkRequest = request;
    responseGate.registerRequest(request.id, transport);

    armResponseTimeout(request.id, request.responseTimeoutMs);

    cancelTimer(m_hedgeTimer);
    if (mode == PendingRequestMode::Transcription
        && (transport == responder::WebSocket || transport == responder::Http)
        && m_s.agentASREngine() == QLatin1String("server")) {
        QPointer<ContentViewModel> self(this);
        const QUuid id = request.id;
        m_hedgeTimer = m_s.scheduler->schedule(qint64(request.hedgeAfterMs), this, [self, id] {
            if (!self)
                return;
            self->m_hedgeTimer = 0;
            self->sendHedgeAttempt(id);
        });
    }
    verboseLog(QStringLiteral("[ContentViewModel] Started pending %1 request with %2ms timeout, %3ms expected, "
                              "second attempt at %4ms for %5s recording")
                   .arg(pendingRequestModeName(mode))
                   .arg(request.responseTimeoutMs, 0, 'f', 0)
                   .arg(request.expectedMs, 0, 'f', 0)
                   .arg(request.hedgeAfterMs, 0, 'f', 0)
                   .arg(durationSeconds, 0, 'f', 2));
}

void ContentViewModel::finishPendingRequest(bool removeFile, const std::optional<PendingNetworkRequest> &given)
{
    const std::optional<PendingNetworkRequest> request = given ? given : pendingNetworkRequest;
    if (!request)
        return;
    responseGate.remove(request->id);
    if (auto hedge = m_pendingHedgeTasks.take(request->id)) {
        hedge->cancel();
        if (auto http = m_pendingHTTPTasks.take(request->id))
            http->cancel();
    }
    if (removeFile && !request->fileURL.isEmpty())
        QFile::remove(request->fileURL);
    if (pendingNetworkRequest && pendingNetworkRequest->id == request->id) {
        cancelTimer(m_timeoutTimer);
        cancelTimer(m_hedgeTimer);
        pendingNetworkRequest.reset();
    }
}

void ContentViewModel::sendHedgeAttempt(const QUuid &id)
{
    if (!pendingNetworkRequest || pendingNetworkRequest->id != id)
        return;
    PendingNetworkRequest request = *pendingNetworkRequest;
    if (request.mode != PendingRequestMode::Transcription || request.hedgedAt || !QFile::exists(request.fileURL))
        return;
    if (!responseGate.addSecondAttempt(id, responder::HttpHedge))
        return;
    request.hedgedAt = now();
    pendingNetworkRequest = request;
    const double elapsed = msSince(request.startedAt);
    sendClientEvent(QStringLiteral("vantorix.client.hedge.started"), QStringLiteral("retry"), QStringLiteral("hedging"),
                    request, std::nullopt, elapsed, std::nullopt,
                    {{QStringLiteral("expected_ms"), clientevent::roundedMs(request.expectedMs)},
                     {QStringLiteral("hedge_after_ms"), clientevent::roundedMs(request.hedgeAfterMs)},
                     {QStringLiteral("primary_transport"), request.transport}});
    verboseLog(QStringLiteral("[ContentViewModel] No answer after %1ms (expected %2ms): sending a second attempt over HTTP")
                   .arg(elapsed, 0, 'f', 0)
                   .arg(request.expectedMs, 0, 'f', 0));
    transcribeOverHTTP(request.fileURL, request, responder::HttpHedge);
}

void ContentViewModel::retryViaHTTP(const QString &trigger)
{
    if (!pendingNetworkRequest || pendingNetworkRequest->transport != responder::WebSocket
        || pendingNetworkRequest->retryCount != 0)
        return;
    PendingNetworkRequest request = *pendingNetworkRequest;
    cancelTimer(m_hedgeTimer);

    if (responseGate.isAttemptActive(request.id, responder::HttpHedge)) {
        cancelTimer(m_timeoutTimer);
        responseGate.dropAttempt(request.id, responder::WebSocket);
        request.retryCount = 1;
        request.transport = responder::HttpHedge;
        request.retryTrigger = trigger;
        pendingNetworkRequest = request;
        verboseLog(QStringLiteral("[ContentViewModel] Socket gave up after %1; the second HTTP attempt is already running")
                       .arg(trigger));
        m_s.socket->cancelRecording(trigger, true);
        return;
    }
    if (!QFile::exists(request.fileURL)) {
        finishPendingRequest(false, request);
        return;
    }
    cancelTimer(m_timeoutTimer);
    const QString previousTransport = request.transport;
    request.retryCount = 1;
    request.transport = responder::Http;
    request.retryTrigger = trigger;
    pendingNetworkRequest = request;
    responseGate.replaceAttempts(request.id, responder::Http);
    sendClientEvent(QStringLiteral("vantorix.client.retry.http_fallback"), QStringLiteral("retry"),
                    QStringLiteral("retrying"), request, previousTransport, msSince(request.startedAt), std::nullopt,
                    {{QStringLiteral("trigger"), trigger}, {QStringLiteral("next_transport"), responder::Http}});
    verboseLog(QStringLiteral("[ContentViewModel] Retrying %1 request via HTTP after %2")
                   .arg(pendingRequestModeName(request.mode), trigger));
    m_s.socket->cancelRecording(trigger, true);
    const bool chat = request.mode == PendingRequestMode::Chat;
    QPointer<ContentViewModel> self(this);
    queueOnMain([self, chat] {
        if (!self)
            return;
        self->setIsTranscribing(true);
        self->setPermissionStatusMessage(chat ? QStringLiteral("Still working...") : QStringLiteral("Still transcribing..."));
    });
    if (chat) {
        if (sendVoiceChatOverHTTP)
            sendVoiceChatOverHTTP(request.fileURL, request);
    } else {
        transcribeOverHTTP(request.fileURL, request, responder::Http);
    }
}

void ContentViewModel::handleResponseTimeout(const QUuid &id)
{
    if (!pendingNetworkRequest || pendingNetworkRequest->id != id)
        return;
    if (pendingNetworkRequest->transport != responder::OpenRouterDirect) {
        retryViaHTTP(QStringLiteral("adaptive_timeout"));
        return;
    }
    cancelDirectTranscription();
    if (pendingNetworkRequest) {
        const PendingNetworkRequest request = *pendingNetworkRequest;
        sendClientEvent(QStringLiteral("vantorix.client.response.failed"), QStringLiteral("response"),
                        QStringLiteral("error"), request, std::nullopt, msSince(request.startedAt),
                        QStringLiteral("OpenRouter transcription timed out."));
        finishPendingRequest(true, request);
        lastPasteTelemetryContext.reset();
    }
    setIsTranscribing(false);
    setPermissionStatusMessage(QStringLiteral("OpenRouter timed out. Please try again."));
    callCompletion(QString());
}

void ContentViewModel::syncTranscribingWatchdog()
{
    if (m_isTranscribing) {
        if (m_watchdogTimer == 0 && pendingNetworkRequest)
            scheduleTranscribingWatchdog(0);
    } else {
        cancelTimer(m_watchdogTimer);
    }
}

void ContentViewModel::scheduleTranscribingWatchdog(int attempt)
{
    QPointer<ContentViewModel> self(this);
    m_watchdogTimer = m_s.scheduler->schedule(5000, this, [self, attempt] {
        if (self)
            self->transcribingWatchdogFired(attempt);
    });
}

void ContentViewModel::transcribingWatchdogFired(int attempt)
{
    m_watchdogTimer = 0;
    if (!m_isTranscribing)
        return;
    if (m_isRecording || isStartingRecording) {
        scheduleTranscribingWatchdog(0);
        return;
    }
    if (!pendingNetworkRequest) {
        if (attempt > 0) {
            verboseLog(QStringLiteral("[ContentViewModel] Take is over but the bar still showed transcribing; back to idle"));
            returnToIdle();
        } else {
            scheduleTranscribingWatchdog(1);
        }
        return;
    }
    const PendingNetworkRequest request = *pendingNetworkRequest;
    const double seconds = msSince(request.startedAt) / 1000.0;
    const double grace = request.mode == PendingRequestMode::Chat ? 180.0 : 75.0;
    if (seconds > request.responseTimeoutMs / 1000.0 + grace) {
        verboseLog(QStringLiteral("[ContentViewModel] No answer after %1s, giving up on this take").arg(seconds, 0, 'f', 0));
        handleRequestFailure(QStringLiteral("no_answer"), true, QStringLiteral("no_answer"), request);
        returnToIdle();
    } else {
        scheduleTranscribingWatchdog(0);
    }
}

void ContentViewModel::returnToIdle()
{
    setIsTranscribing(false);
    setAudioLevel(0);
    setPermissionStatusMessage(QStringLiteral("Ready to record"));
    callCompletion(QString());
}

// ---------------------------------------------------------------------------
// telemetry

void ContentViewModel::sendClientEvent(const QString &event, const QString &step, const QString &status,
                                       const std::optional<PendingNetworkRequest> &request,
                                       const std::optional<QString> &transport, std::optional<double> durationMs,
                                       const std::optional<QString> &errorMessage, const QVariantMap &metadata)
{
    clientevent::Args args{event, step, status, request ? request : pendingNetworkRequest, transport, durationMs,
                           errorMessage, metadata};
    const clientevent::Context context{m_s.deviceID(), m_selectedModel, m_s.defaultChatModel(),
                                       currentRecordingMode == RecordingMode::ChatCompletion || isVoiceToChat, now()};
    m_s.sendTelemetry(clientevent::build(args, context));
}

void ContentViewModel::recordResponseReceived(int textLength, const std::optional<PendingNetworkRequest> &given,
                                              const std::optional<QString> &responderName)
{
    std::optional<PendingNetworkRequest> resolved = given ? given : pendingNetworkRequest;
    if (!resolved)
        return;
    PendingNetworkRequest request = *resolved;
    if (pendingNetworkRequest && pendingNetworkRequest->id == request.id)
        request = *pendingNetworkRequest;
    const QString answered = responderName.value_or(request.transport);
    const bool hedgeWon = answered == responder::HttpHedge;
    const QString transport = hedgeWon ? responder::Http : answered;
    request.transport = transport;

    takeSuccessfulLatency();
    const double latency = msSince(request.startedAt);
    recordBaselineLatency(transport, latency, request.recordedDurationSeconds);

    QVariantMap metadata{{QStringLiteral("text_length"), textLength},
                         {QStringLiteral("expected_ms"), clientevent::roundedMs(request.expectedMs)},
                         {QStringLiteral("hedge_after_ms"), clientevent::roundedMs(request.hedgeAfterMs)}};
    if (request.hedgedAt) {
        metadata.insert(QStringLiteral("hedged"), true);
        metadata.insert(QStringLiteral("winner"), hedgeWon ? QStringLiteral("hedge") : QStringLiteral("primary"));
    }
    sendClientEvent(QStringLiteral("vantorix.client.response.received"), QStringLiteral("response"),
                    QStringLiteral("ok"), request, std::nullopt, latency, std::nullopt, metadata);
    lastPasteTelemetryContext = PasteTelemetryContext{request.idText(), request.mode, transport, now(),
                                                      request.recordedDurationSeconds, request.responseTimeoutMs,
                                                      request.retryCount};
}

void ContentViewModel::handleRequestFailure(const QString &message, bool removeFile,
                                            const std::optional<QString> &errorType,
                                            const std::optional<PendingNetworkRequest> &given)
{
    const std::optional<PendingNetworkRequest> request = given ? given : pendingNetworkRequest;
    if (!request)
        return;
    sendClientEvent(QStringLiteral("vantorix.client.response.failed"), QStringLiteral("response"),
                    QStringLiteral("error"), request, std::nullopt, msSince(request->startedAt), message);
    bool remove = removeFile;
    if (errorType && request->mode == PendingRequestMode::Transcription && m_s.keepUnsent
        && m_s.keepUnsent(request->fileURL, *errorType, request->recordedDurationSeconds, request->translation)) {
        sendClientEvent(QStringLiteral("vantorix.client.unsent.kept"), QStringLiteral("retry"), QStringLiteral("kept"),
                        request, std::nullopt, std::nullopt, message,
                        {{QStringLiteral("error_type"), *errorType}, {QStringLiteral("trigger"), QStringLiteral("unsent")}});
        const bool offline = *errorType == QLatin1String("dns") || *errorType == QLatin1String("offline");
        showToastMessage((offline ? QStringLiteral("No connection") : QStringLiteral("The server didn't answer"))
                             + QStringLiteral(". Your dictation is saved and will be sent when the server is back."),
                         ToastType::Warning, 5);
        remove = false;
    }
    finishPendingRequest(remove, request);
    lastPasteTelemetryContext.reset();
}

void ContentViewModel::recordPasteTriggered(const std::optional<QString> &targetApp, int textLength,
                                            const QString &method, bool autoSubmitted, const QVariantMap &extra)
{
    if (!lastPasteTelemetryContext)
        return;
    QVariantMap metadata{{QStringLiteral("target_app"), targetApp.value_or(QStringLiteral("unknown"))},
                         {QStringLiteral("text_length"), textLength},
                         {QStringLiteral("method"), method},
                         {QStringLiteral("auto_submit"), autoSubmitted},
                         {QStringLiteral("accessibility_granted"), m_accessibilityGranted}};
    for (auto it = extra.constBegin(); it != extra.constEnd(); ++it)
        if (!metadata.contains(it.key()))
            metadata.insert(it.key(), it.value());
    const clientevent::Context context{m_s.deviceID(), m_selectedModel, m_s.defaultChatModel(), false, now()};
    m_s.sendTelemetry(clientevent::buildPaste(*lastPasteTelemetryContext, metadata, context));
    lastPasteTelemetryContext.reset();
}

// ---------------------------------------------------------------------------
// socket answers

void ContentViewModel::bindWebSocketCallbacks()
{
    QPointer<ContentViewModel> self(this);
    DictationSocket::Handlers handlers;
    handlers.onTranscription = [self](const QString &t, const std::optional<QVariantMap> &d) {
        if (self)
            self->handleWebSocketTranscription(t, d);
    };
    handlers.onChatResponse = [self](const QString &t, const std::optional<QVariantMap> &d) {
        if (self)
            self->handleWebSocketChatResponse(t, d);
    };
    handlers.onPartial = [self](const QString &t, const std::optional<QVariantMap> &d) {
        if (self)
            self->handleWebSocketPartial(t, d);
    };
    handlers.onDisconnectedDuringRecording = [self] {
        if (self)
            self->handleSocketDropDuringCapture();
    };
    handlers.onError = [self](const QString &t, const std::optional<QVariantMap> &d) {
        if (self)
            self->handleWebSocketError(t, d);
    };
    m_s.socket->setHandlers(std::move(handlers));
}

static std::optional<QUuid> requestIdOf(const std::optional<QVariantMap> &data)
{
    if (!data)
        return std::nullopt;
    const QVariant v = data->value(QStringLiteral("request_id"));
    if (v.typeId() != QMetaType::QString)
        return std::nullopt;
    const QUuid id = QUuid::fromString(v.toString());
    if (id.isNull())
        return std::nullopt;
    return id;
}

bool ContentViewModel::isPendingWebSocketRequest(const std::optional<QVariantMap> &data) const
{
    if (!data || data->isEmpty() || !pendingNetworkRequest)
        return false;
    const auto id = requestIdOf(data);
    return id && *id == pendingNetworkRequest->id && responseGate.isAttemptActive(*id, responder::WebSocket);
}

void ContentViewModel::handleWebSocketTranscription(const QString &text, const std::optional<QVariantMap> &data)
{
    if (!pendingNetworkRequest || !isPendingWebSocketRequest(data))
        return;
    verboseLog(QStringLiteral("[ContentViewModel] WS transcription: %1 chars, mode: %2")
                   .arg(text.size())
                   .arg(recordingModeName(currentRecordingMode)));
    setTranscriptionText(text);
    takes::updateProductivityStats(text, *m_defaults, now());
    if (pendingNetworkRequest->mode == PendingRequestMode::Chat) {
        setPermissionStatusMessage(kChatStatusWaiting);
        return;
    }
    recordResponseReceived(int(text.size()), std::nullopt, responder::WebSocket);
    finishPendingRequest(true);
    setIsTranscribing(false);
    setPermissionStatusMessage(QStringLiteral("Transcription complete"));
    callCompletion(text);
}

void ContentViewModel::handleWebSocketChatResponse(const QString &text, const std::optional<QVariantMap> &data)
{
    if (!pendingNetworkRequest || pendingNetworkRequest->mode != PendingRequestMode::Chat
        || !isPendingWebSocketRequest(data))
        return;
    verboseLog(QStringLiteral("[ContentViewModel] WS chat response: %1 chars").arg(text.size()));
    recordResponseReceived(int(text.size()));
    finishPendingRequest(true);
    setTranscriptionText(text);
    setIsTranscribing(false);
    setPermissionStatusMessage(QStringLiteral("Chat response received"));
    const QVariant calls = data->value(QStringLiteral("function_calls"));
    if (calls.typeId() == QMetaType::QVariantList) {
        setHasFunctionCalls(true);
        QList<FunctionCall> built;
        for (const QVariant &item : calls.toList()) {
            if (item.typeId() != QMetaType::QVariantMap)
                continue;
            const QVariantMap object = item.toMap();
            const QVariant name = object.value(QStringLiteral("name"));
            if (name.typeId() != QMetaType::QString)
                continue;
            FunctionCall call;
            call.id = QUuid::createUuid();
            call.name = name.toString();
            const QVariant args = object.value(QStringLiteral("arguments"));
            call.arguments = args.typeId() == QMetaType::QVariantMap ? args.toMap() : QVariantMap();
            const QVariant result = object.value(QStringLiteral("result"));
            if (result.typeId() == QMetaType::QString)
                call.result = result.toString();
            call.status = QStringLiteral("pending");
            built.append(call);
        }
        functionCalls = built;
    }
    if (activateRecordingMode)
        activateRecordingMode(text, *data);
    isVoiceToChat = true;
    callCompletion(text);
    isVoiceToChat = false;
}

void ContentViewModel::handleWebSocketPartial(const QString &text, const std::optional<QVariantMap> &)
{
    if (onPartialTranscript)
        onPartialTranscript(text);
    if (!m_realTimePreviewEnabled && currentRecordingMode != RecordingMode::ChatCompletion)
        return;
    setTranscriptionText(text);
    if (pendingNetworkRequest)
        armResponseTimeout(pendingNetworkRequest->id, std::max(pendingNetworkRequest->responseTimeoutMs, 10000.0));
}

void ContentViewModel::handleSocketDropDuringCapture()
{
    const bool capturing = m_isRecording || isStartingRecording;
    if (pendingNetworkRequest)
        retryViaHTTP(QStringLiteral("disconnect_during_recording"));
    if (capturing) {
        verboseLog(QStringLiteral("[ContentViewModel] WebSocket dropped mid-capture — mic tap stays live, HTTP fallback runs on stop"));
        sendClientEvent(QStringLiteral("vantorix.client.websocket.disconnect_during_capture"), QStringLiteral("websocket"),
                        QStringLiteral("degraded"), std::nullopt, responder::WebSocket, std::nullopt,
                        QStringLiteral("socket_dropped_capture_continues"));
        return;
    }
    verboseLog(QStringLiteral("[ContentViewModel] WebSocket disconnected after stop with nothing to retry"));
    releaseCapture();
    if (!pendingNetworkRequest && m_isTranscribing) {
        setAudioLevel(0);
        setIsTranscribing(false);
        setPermissionStatusMessage(QStringLiteral("Connection lost. Try again."));
        showToastMessage(QStringLiteral("Connection lost during recording"), ToastType::Error, 3);
        callCompletion(QString());
    }
}

void ContentViewModel::handleWebSocketError(const QString &message, const std::optional<QVariantMap> &data)
{
    const bool namesRequest = data && data->value(QStringLiteral("request_id")).typeId() == QMetaType::QString;
    if (namesRequest) {
        const auto id = requestIdOf(data);
        if (!id || !responseGate.isAttemptActive(*id, responder::WebSocket))
            return;
    } else if (pendingNetworkRequest && pendingNetworkRequest->transport != responder::WebSocket) {
        return;
    }
    verboseLog(QStringLiteral("[ContentViewModel] WS error: %1").arg(message));
    if (pendingNetworkRequest) {
        retryViaHTTP(QStringLiteral("websocket_error"));
        return;
    }
    releaseCapture();
    setPermissionStatusMessage(message);
    setIsRecording(false);
    isStartingRecording = false;
    setIsTranscribing(false);
    setAudioLevel(0);
    sendClientEvent(QStringLiteral("vantorix.client.websocket.error"), QStringLiteral("websocket"), QStringLiteral("error"),
                    std::nullopt, responder::WebSocket, std::nullopt, message);
    showToastMessage(message, ToastType::Error, message.contains(QLatin1String("Bluetooth")) ? 5 : 3);
    callCompletion(QString());
}

void ContentViewModel::updateWebSocketConnection(bool forceReconnect)
{
    const auto token = m_s.accessToken();
    if (m_defaults->boolValue(QStringLiteral("is_connected_to_webapp")) && token && !token->isEmpty()) {
        const bool lite = m_defaults->boolValue(QStringLiteral("useAnonMode"));
        // A change of mode connects afresh by itself.
        if (m_s.socket->isLiteMode() != lite) {
            m_s.socket->setLiteMode(lite);
            return;
        }
        if (forceReconnect) {
            m_s.socket->reconnectSocket();
            return;
        }
        if (!m_s.socket->isConnected())
            m_s.socket->connectSocket();
    } else {
        m_s.socket->disconnectSocket();
    }
}

void ContentViewModel::refreshDeviceConnection()
{
    if (!m_defaults->boolValue(QStringLiteral("is_connected_to_webapp")))
        return;
    runDeviceRefresh();
}

QCoro::Task<> ContentViewModel::runDeviceRefresh()
{
    QPointer<ContentViewModel> self(this);
    // A copy: the view model may be gone by the time the service answers.
    const auto reconnect = m_s.reconnectDevice;
    const std::optional<VantorixConnectSession> session = co_await reconnect();
    if (!session || !self)
        co_return;
    verboseLog(QStringLiteral("[ContentViewModel] Device refresh succeeded"));
    if (session->email && !session->email->isEmpty())
        self->setUserEmail(*session->email);
    self->updateWebSocketConnection(true);
}

// ---------------------------------------------------------------------------
// take start

namespace {
QMutex &consultableLock()
{
    static QMutex m;
    return m;
}
bool g_consultable = false;
}

bool orvelConsultableForTake()
{
    QMutexLocker lock(&consultableLock());
    return g_consultable;
}

void setOrvelConsultableForTake(bool value)
{
    QMutexLocker lock(&consultableLock());
    g_consultable = value;
}

TakeCapture *ContentViewModel::capture()
{
    if (m_s.capture)
        return m_s.capture;
    if (!m_ownedCapture) {
        AudioInput *input = audioinput::shared();
        if (!input)
            return nullptr;
        m_ownedCapture = std::make_unique<AudioTakeCapture>(*input);
        QPointer<ContentViewModel> self(this);
        m_ownedCapture->onTailFinished = [self](const QString &reason) {
            if (self)
                self->recordingTailFinished(reason);
        };
        m_ownedCapture->onLevel = [self](float level) {
            if (self && self->m_isRecording)
                self->setAudioLevel(level);
        };
    }
    return m_ownedCapture.get();
}

double ContentViewModel::uptime() const
{
    return m_s.uptime();
}

void ContentViewModel::restoreOriginalInputDevice()
{
    if (!originalInputDeviceId)
        return;
    const QString id = *originalInputDeviceId;
    originalInputDeviceId.reset();
    verboseLog(QStringLiteral("[ContentViewModel] Restoring original input device %1").arg(id));
    if (TakeCapture *c = capture())
        c->restoreInputDevice(id);
}

void ContentViewModel::startRecording()
{
    const FocusSnapshot focus = focusSnapshot ? focusSnapshot() : FocusSnapshot{};
    takeField = focus.fieldInfo;
    const bool transcription = currentRecordingMode == RecordingMode::Transcription;
    setOrvelConsultableForTake(transcription && !focus.textInputFocused && intentRoutingAvailable
                               && intentRoutingAvailable());
    const bool consultable = orvelConsultableForTake();
    QStringList fieldParts;
    if (takeField)
        for (const char *key : {"role", "role_description", "label", "placeholder", "identifier"}) {
            const QVariant v = takeField->value(QString::fromLatin1(key));
            if (v.typeId() == QMetaType::QString)
                fieldParts << v.toString();
        }
    verboseLog(QStringLiteral("[Recording] start app=%1 text_input_focused=%2 orvel_consultable=%3 field=%4")
                   .arg(m_s.frontmostApplicationName())
                   .arg(focus.textInputFocused ? 1 : 0)
                   .arg(consultable ? 1 : 0)
                   .arg(takeField ? fieldParts.join(QStringLiteral(" | ")) : QStringLiteral("-")));
    if (consultable) {
        if (warmUpIntentRouter)
            warmUpIntentRouter();
        if (prewarmMenuActions)
            prewarmMenuActions();
    }

    const bool directAllowed = m_defaults->boolValue(QStringLiteral("openRouterDirectTranscriptionEnabled"))
                               && transcription && !isVoiceToChat && !shouldUploadRecording
                               && m_s.agentASREngine() == QLatin1String("server");
    if (OpenRouterCustomModels::contains(m_selectedModel) && !directAllowed) {
        showToastMessage(QStringLiteral("Custom OpenRouter models need your key enabled and Server (cloud) dictation "
                                        "selected. Choose a built-in model for voice chat."),
                         ToastType::Error, 6);
        return;
    }

    const bool anon = m_defaults->boolValue(QStringLiteral("useAnonMode"));
    if (!isSignedIn()) {
        setPermissionStatusMessage(QStringLiteral("Please sign in to use transcription"));
        QPointer<ContentViewModel> self(this);
        queueOnMain([self] {
            if (self)
                self->requestUpgradeWindow(
                    QStringLiteral("Please connect your Mac app to your web account to use transcription features."),
                    httpanswer::connectPageURL());
        });
        return;
    }
    const bool lite = anon && isSignedIn();
    if (lite != m_s.socket->isLiteMode())
        m_s.socket->setLiteMode(lite);
    if (loadVoiceCommandsIfNeeded)
        loadVoiceCommandsIfNeeded();

    if (isStartingRecording) {
        verboseLog(QStringLiteral("[ContentViewModel] Already starting a recording, skipping"));
        return;
    }
    isStartingRecording = true;

    if (m_stackOverlappingRecordings && pendingNetworkRequest && pendingNetworkRequest->transport == responder::WebSocket
        && pendingNetworkRequest->retryCount == 0) {
        verboseLog(QStringLiteral("[ContentViewModel] Stacking: bumping pending WS request %1 to HTTP before starting new recording")
                       .arg(pendingNetworkRequest->idText()));
        retryViaHTTP(QStringLiteral("stacked_new_recording"));
    }

    const bool authorized = !microphoneAuthorized || microphoneAuthorized();
    if (!authorized) {
        verboseLog(QStringLiteral("[ContentViewModel] ❌ Audio not authorized, calling checkPermissionAndSetup"));
        isStartingRecording = false;
        if (checkPermissionAndSetup)
            checkPermissionAndSetup();
        return;
    }

    directRecordingModel.reset();
    if (directAllowed && !effectiveTranslation())
        directRecordingModel = OpenRouterTranscription::modelID(m_selectedModel);

    setIsRecording(true);
    if (playStartCue)
        playStartCue();
    setPermissionStatusMessage(QStringLiteral("Recording..."));
    setTranscriptionText(QString());

    TakeCapture *c = capture();
    if (c && c->isRunning())
        c->release();
    if (c) {
        if (const auto original = c->moveOffBluetooth()) {
            verboseLog(QStringLiteral("[ContentViewModel] BT is default input — switching to built-in mic BEFORE creating engine"));
            originalInputDeviceId = *original;
            // The microphone opens once the device has settled, unless the
            // take ends first (a cancel, a stop or another take).
            QPointer<ContentViewModel> self(this);
            cancelTimer(m_captureStartTimer);
            m_captureStartTimer = m_s.scheduler->schedule(400, this, [self] {
                if (!self)
                    return;
                self->m_captureStartTimer = 0;
                self->prepareEngineAndTakeFile();
            });
            return;
        }
    }
    prepareEngineAndTakeFile();
}

void ContentViewModel::prepareEngineAndTakeFile()
{
    TakeCapture *c = capture();
    const QString path = QDir(takes::takesDirectory()).filePath(takes::takeFileName(now()));
    recordingURL = path;
    verboseLog(QStringLiteral("[ContentViewModel] Recording file: %1").arg(path));
    const bool streams = m_useWebSocket && !directRecordingModel;
    DictationSocket *socket = m_s.socket;
    std::function<void(const AudioBuffer &)> socketAudio;
    if (streams)
        socketAudio = [socket](const AudioBuffer &buffer) {
            const std::vector<float> first = buffer.firstChannel();
            socket->sendAudio(first.data(), int(first.size()), buffer.format.sampleRate);
        };
    const QString error = c ? c->start(path, std::move(socketAudio)) : QStringLiteral("No audio input");
    isStartingRecording = false;
    if (!error.isEmpty()) {
        verboseLog(QStringLiteral("[ContentViewModel] ❌ Error starting recording: %1").arg(error));
        const TakeCapture::MicFailure micFailure = c ? c->lastMicFailure() : TakeCapture::MicFailure::unavailable;
        if (c)
            c->release();
        verboseLog(QStringLiteral("[ContentViewModel] Released AVAudioEngine due to error"));
        QPointer<ContentViewModel> self(this);
        if (micFailure != TakeCapture::MicFailure::none) {
            m_s.socket->stopTakeOfFailedCapture();
            const QString message = micFailure == TakeCapture::MicFailure::unavailable
                                        ? QStringLiteral("Mic unavailable. Try again.")
                                        : QStringLiteral("Could not access mic. Try again.");
            queueOnMain([self, message] {
                if (self)
                    self->failRecordingMic(message);
            });
            return;
        }
        queueOnMain([self, error] {
            if (!self)
                return;
            self->setPermissionStatusMessage(QStringLiteral("Error: ") + error);
            self->setIsRecording(false);
        });
        return;
    }
    if (!streams)
        return;
    if (!m_s.socket->isConnected())
        updateWebSocketConnection();
    QString deviceId = m_defaults->string(QStringLiteral("vantorix_device_id")).value_or(QString());
    if (deviceId.isEmpty())
        deviceId = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const QList<DictionaryEntry> dictionary = dictionaryPayload();
    if (m_s.socket->isServerReady()) {
        sendWebSocketStart(deviceId, dictionary);
        return;
    }
    verboseLog(QStringLiteral("[ContentViewModel] Waiting for server to be ready before sending start (tap already running)..."));
    auto done = std::make_shared<bool>(false);
    // Cleared when the capture ends: a take that is over never opens on the socket.
    auto wanted = std::make_shared<bool>(true);
    m_socketStartWanted = wanted;
    QPointer<ContentViewModel> self(this);
    m_s.socket->setOnServerConnected([self, done, wanted, deviceId, dictionary] {
        if (!self || *done)
            return;
        *done = true;
        // Clearing the callback destroys this closure: keep what is needed first.
        const QPointer<ContentViewModel> vm = self;
        const QString id = deviceId;
        const QList<DictionaryEntry> entries = dictionary;
        const std::shared_ptr<bool> stillWanted = wanted;
        vm->queueOnMain([vm, id, entries, stillWanted] {
            if (vm && *stillWanted)
                vm->sendWebSocketStart(id, entries);
        });
        vm->m_s.socket->setOnServerConnected({});
    });
    m_s.scheduler->schedule(3000, this, [self, done] {
        if (!self || *done)
            return;
        *done = true;
        self->m_s.socket->setOnServerConnected({});
        verboseLog(QStringLiteral("[ContentViewModel] Server-ready timeout — recording continues; HTTP fallback will run on stop"));
    });
}

void ContentViewModel::failRecordingMic(const QString &message)
{
    setIsRecording(false);
    setIsTranscribing(false);
    syncTranscribingWatchdog();
    showToastMessage(message, ToastType::Error, 4);
}

void ContentViewModel::cancelDelayedCaptureStart()
{
    if (m_captureStartTimer == 0)
        return;
    verboseLog(QStringLiteral("[ContentViewModel] Take ended before its microphone opened"));
    cancelTimer(m_captureStartTimer);
    isStartingRecording = false;
}

void ContentViewModel::sendWebSocketStart(const QString &deviceId, const QList<DictionaryEntry> &dictionary)
{
    const bool chatMode = isVoiceToChat || currentRecordingMode == RecordingMode::ChatCompletion;
    QJsonObject message{{QStringLiteral("type"), QStringLiteral("start")},
                        {QStringLiteral("device_id"), deviceId},
                        {QStringLiteral("model"), m_selectedModel},
                        {QStringLiteral("language"), m_selectedLanguage},
                        {QStringLiteral("keep_filler_words"), m_keepFillerWords},
                        {QStringLiteral("prompt"), transcriptionPrompt()},
                        {QStringLiteral("chat_mode"), chatMode},
                        {QStringLiteral("chat_model"), m_s.defaultChatModel()},
                        {QStringLiteral("sample_rate"), 16000},
                        {QStringLiteral("audio_format"), QStringLiteral("int16")}};
    if (!m_s.socket->isLiteMode()) {
        const QString app = m_s.frontmostApplicationName();
        message.insert(QStringLiteral("active_app"), app == QLatin1String("Unknown") ? QString() : app);
        message.insert(QStringLiteral("enable_functions"), m_enableFunctions);
    }
    if (!m_dictationLanguages.isEmpty())
        message.insert(QStringLiteral("languages"), QJsonArray::fromStringList(m_dictationLanguages));
    if (!dictionary.isEmpty()) {
        QJsonArray entries;
        for (const auto &entry : dictionary) {
            QJsonObject object;
            for (auto it = entry.constBegin(); it != entry.constEnd(); ++it)
                object.insert(it.key(), it.value());
            entries.append(object);
        }
        message.insert(QStringLiteral("dictionary"), entries);
    }
    if (const auto translation = effectiveTranslation())
        message.insert(QStringLiteral("translate"), translation->toJson());
    if (takeField)
        message.insert(QStringLiteral("field"), QJsonObject::fromVariantMap(*takeField));
    m_s.socket->startRecording(message);

    cancelTimer(m_startTimeoutTimer);
    QPointer<ContentViewModel> self(this);
    m_startTimeoutTimer = m_s.scheduler->schedule(5000, this, [self] {
        if (!self)
            return;
        self->m_startTimeoutTimer = 0;
        self->sendClientEvent(QStringLiteral("vantorix.client.websocket.start_timeout"), QStringLiteral("websocket"),
                              QStringLiteral("error"), std::nullopt, responder::WebSocket, 5000.0,
                              QStringLiteral("recording_start_timeout"));
        verboseLog(QStringLiteral("[ContentViewModel] WS recording_started timeout — recording continues, will use HTTP fallback on stop"));
    });
    m_s.socket->setOnRecordingStarted([self] {
        if (self)
            self->cancelTimer(self->m_startTimeoutTimer);
    });
}

void ContentViewModel::stopRecording(std::optional<double> keyReleasedAt)
{
    if (m_tailFallbackTimer != 0)
        return;
    TakeCapture *c = capture();
    if (c && c->isRunning() && c->secondsBeforeRelease() >= 0.6) {
        c->beginTail(keyReleasedAt, uptime());
        QPointer<ContentViewModel> self(this);
        m_tailFallbackTimer = m_s.scheduler->schedule(1400, this, [self] {
            if (self)
                self->recordingTailFinished(QStringLiteral("fallback"));
        });
        return;
    }
    stopRecordingAndTranscribe();
}

void ContentViewModel::recordingTailFinished(const QString &reason)
{
    if (m_tailFallbackTimer == 0)
        return;
    TakeCapture *c = capture();
    qint64 delayMs = 0;
    if (c)
        if (const auto started = c->tailStartedAt())
            delayMs = qint64((uptime() - *started) * 1000.0);
    verboseLog(QStringLiteral("[RecordingTail] mic closed %1 ms after release (%2)").arg(delayMs).arg(reason));
    stopRecordingAndTranscribe();
}

// ---------------------------------------------------------------------------
// take stop and transport choice

void ContentViewModel::endTakeWithoutText(const QString &status)
{
    QPointer<ContentViewModel> self(this);
    queueOnMain([self, status] {
        if (!self)
            return;
        self->setIsRecording(false);
        self->setAudioLevel(0);
        self->setPermissionStatusMessage(status);
        self->setIsTranscribing(false);
        self->syncTranscribingWatchdog();
        self->callCompletion(QString());
    });
}

void ContentViewModel::endTakeNotAvailable(const QString &message,
                                           const std::optional<PendingNetworkRequest> &request)
{
    verboseLog(QStringLiteral("[ContentViewModel] %1").arg(message));
    if (request)
        finishPendingRequest(false, request);
    setIsTranscribing(pendingNetworkRequest.has_value());
    syncTranscribingWatchdog();
    setPermissionStatusMessage(message);
    showToastMessage(message, ToastType::Warning, 5);
    callCompletion(QString());
}

void ContentViewModel::stopRecordingAndTranscribe()
{
    cancelTimer(m_tailFallbackTimer);
    const std::optional<QString> file = recordingURL;
    const bool transcriptionTake = currentRecordingMode == RecordingMode::Transcription && !isVoiceToChat;
    const std::optional<TakeTranslation> translation = transcriptionTake ? effectiveTranslation() : std::nullopt;
    activeTranslation.reset();
    const std::optional<QString> directModel = translation ? std::nullopt : directRecordingModel;
    if (currentRecordingMode == RecordingMode::Transcription && orvelConsultableForTake() && warmUpIntentRouter)
        warmUpIntentRouter();

    bool socketTake = m_useWebSocket && !directRecordingModel;
    if (socketTake && (m_s.socket->hadDisconnectDuringRecording() || m_s.socket->droppedAudioDuringRecording())) {
        verboseLog(QStringLiteral("[ContentViewModel] WS dropped or lost frames during recording — falling back to HTTP upload of local file"));
        m_s.socket->cancelRecording(QStringLiteral("disconnect_http_fallback"), true);
        socketTake = false;
    }
    const bool upload = shouldUploadRecording;

    releaseCapture();
    recordingURL.reset();

    if (!file || !QFileInfo::exists(*file)) {
        endTakeWithoutText(QStringLiteral("No audio recorded"));
        return;
    }
    const QFileInfo info(*file);
    const qint64 size = info.size();
    if (!info.isFile()) {
        endTakeWithoutText(QStringLiteral("Recording unavailable"));
        return;
    }
    if (size < 1001) {
        endTakeWithoutText(QStringLiteral("No audio recorded"));
        return;
    }
    const double duration = takes::audioFileDuration(*file);
    verboseLog(QStringLiteral("[ContentViewModel] Recording stopped, file size: %1 bytes").arg(size));
    if (duration > 0 && duration < 0.6) {
        verboseLog(QStringLiteral("[ContentViewModel] Skipping recording: duration %1s below %2s threshold (hallucination guard)")
                       .arg(duration, 0, 'f', 2)
                       .arg(0.6, 0, 'f', 2));
        QFile::remove(*file);
        if (socketTake)
            m_s.socket->cancelRecording(QStringLiteral("too_short"), true);
        endTakeWithoutText(QStringLiteral("Recording too short"));
        return;
    }
    const bool chatMode = isVoiceToChat || currentRecordingMode == RecordingMode::ChatCompletion;
    const PendingRequestMode mode = chatMode ? PendingRequestMode::Chat : PendingRequestMode::Transcription;
    const qint64 timeoutMs = qint64(responseTimeout(duration));
    QPointer<ContentViewModel> self(this);

    if (socketTake && !upload) {
        startPendingRequest(*file, mode, responder::WebSocket, double(timeoutMs), duration, translation);
        verboseLog(QStringLiteral("[ContentViewModel] Sending WebSocket stop — server will transcribe (chatMode: %1, duration: %2s, timeout: %3ms)")
                       .arg(chatMode ? "true" : "false")
                       .arg(duration, 0, 'f', 2)
                       .arg(timeoutMs));
        const std::optional<QString> requestID =
            pendingNetworkRequest ? std::optional<QString>(pendingNetworkRequest->idText()) : std::nullopt;
        const bool accepted = m_s.socket->stopRecording(chatMode, requestID, now().toMSecsSinceEpoch(),
                                                        qint64(duration * 1000.0), timeoutMs, translation);
        queueOnMain([self, chatMode] {
            if (!self)
                return;
            self->setIsRecording(false);
            self->setAudioLevel(0);
            self->setIsTranscribing(true);
            self->syncTranscribingWatchdog();
            self->setPermissionStatusMessage(chatMode ? kChatStatusWaiting : QStringLiteral("Transcribing..."));
        });
        // The socket's copy of the take was incomplete: send the file instead.
        if (!accepted)
            retryViaHTTP(QStringLiteral("disconnect_during_recording"));
        return;
    }

    if (!upload) {
        if (directModel)
            startPendingRequest(*file, mode, responder::OpenRouterDirect, 70000.0, duration, translation);
        else
            startPendingRequest(*file, mode, responder::Http, double(timeoutMs), duration, translation);
    }
    const std::optional<PendingNetworkRequest> request = upload ? std::nullopt : pendingNetworkRequest;
    queueOnMain([self, upload] {
        if (!self)
            return;
        self->setIsRecording(false);
        self->setAudioLevel(0);
        self->setPermissionStatusMessage(upload ? QStringLiteral("Recording stopped. Uploading...")
                                                : QStringLiteral("Recording stopped. Transcribing..."));
        self->setIsTranscribing(true);
        self->syncTranscribingWatchdog();
    });
    const QString path = *file;
    queueOnMain([self, upload, path, size, request, directModel] {
        if (!self)
            return;
        if (upload) {
            if (self->uploadActiveRecording)
                self->uploadActiveRecording(path, size);
            else
                self->endTakeNotAvailable(QStringLiteral("Recording upload is not available. The recording is kept."),
                                          request);
        } else if (directModel) {
            self->transcribeWithOpenRouter(path, *directModel);
        } else if (self->currentRecordingMode == RecordingMode::ChatCompletion) {
            if (self->sendVoiceChatOverHTTP && request)
                self->sendVoiceChatOverHTTP(path, *request);
            else
                self->endTakeNotAvailable(QStringLiteral("Voice chat is not available. The recording is kept."),
                                          request);
        } else if (!(request && request->translation) && self->localASRReady && self->localASRReady()
                   && self->localASRTranscribe) {
            self->runLocalTranscription(path, request);
        } else {
            self->transcribeOverHTTP(path, request, responder::Http);
        }
    });
}

QCoro::Task<> ContentViewModel::runLocalTranscription(QString file, std::optional<PendingNetworkRequest> request)
{
    QPointer<ContentViewModel> self(this);
    const std::optional<QString> text = co_await localASRTranscribe(file);
    if (!self)
        co_return;
    if (!text) {
        verboseLog(QStringLiteral("[ContentViewModel] Local ASR failed — falling back to server transcription"));
        transcribeOverHTTP(file, request, responder::Http);
        co_return;
    }
    acceptLocalTranscript(*text, request);
}

void ContentViewModel::acceptLocalTranscript(const QString &text, const std::optional<PendingNetworkRequest> &request)
{
    // A hedged or retried HTTP answer may have finished the take already.
    if (!request || !responseGate.isAttemptActive(request->id, request->transport))
        return;
    setTranscriptionText(text);
    takes::updateProductivityStats(text, *m_defaults, now());
    recordResponseReceived(int(text.size()), request, request->transport);
    finishPendingRequest(true, request);
    setIsTranscribing(pendingNetworkRequest.has_value());
    syncTranscribingWatchdog();
    setPermissionStatusMessage(QStringLiteral("Transcription complete"));
    callCompletion(text);
}

// ---------------------------------------------------------------------------
// HTTP attempts

bool ContentViewModel::handleAttemptFailure(const PendingNetworkRequest &request, const QString &responderName,
                                            const QString &reason)
{
    if (!responseGate.dropAttempt(request.id, responderName))
        return false;
    if (responderName == responder::HttpHedge)
        m_pendingHedgeTasks.remove(request.id);
    else
        m_pendingHTTPTasks.remove(request.id);
    verboseLog(QStringLiteral("[ContentViewModel] %1 attempt failed (%2); waiting on the other attempt")
                   .arg(responderName, reason));
    const QString transport = responderName == responder::HttpHedge ? responder::Http : responderName;
    sendClientEvent(QStringLiteral("vantorix.client.hedge.attempt_failed"), QStringLiteral("retry"),
                    QStringLiteral("error"), request, transport, msSince(request.startedAt), reason.left(160));
    return true;
}

void ContentViewModel::failAttemptEarly(const PendingNetworkRequest &request, const QString &responderName,
                                        const QString &reason, const QString &eventMessage,
                                        const std::function<void()> &effects, bool complete)
{
    QPointer<ContentViewModel> self(this);
    queueOnMain([self, request, responderName, reason, eventMessage, effects, complete] {
        if (!self || !self->responseGate.isAttemptActive(request.id, responderName))
            return;
        if (self->handleAttemptFailure(request, responderName, reason))
            return;
        self->sendClientEvent(QStringLiteral("vantorix.client.response.failed"), QStringLiteral("response"),
                              QStringLiteral("error"), request, std::nullopt, self->msSince(request.startedAt),
                              eventMessage);
        self->finishPendingRequest(true, request);
        self->lastPasteTelemetryContext.reset();
        self->setIsTranscribing(self->pendingNetworkRequest && self->pendingNetworkRequest->id != request.id);
        self->syncTranscribingWatchdog();
        effects();
        if (complete)
            self->callCompletion(QString());
    });
}

void ContentViewModel::transcribeOverHTTP(const QString &fileURL, const std::optional<PendingNetworkRequest> &request,
                                          const QString &responderName)
{
    if (!request)
        return;
    const bool isHedge = responderName == responder::HttpHedge;
    QPointer<ContentViewModel> self(this);
    if (!isSignedIn()) {
        verboseLog(QStringLiteral("[ContentViewModel] ❌ User not authenticated, cannot perform transcription"));
        failAttemptEarly(*request, responderName, QStringLiteral("not_authenticated"),
                         QStringLiteral("Authentication required"),
                         [self] {
                             self->setPermissionStatusMessage(QStringLiteral("Please sign in to use transcription"));
                             self->queueOnMain([self] {
                                 if (self)
                                     self->requestUpgradeWindow(
                                         QStringLiteral("Please connect your Mac app to your web account to use transcription features."),
                                         httpanswer::connectPageURL());
                             });
                         },
                         true);
        QFile::remove(fileURL);
        return;
    }
    QNetworkRequest http;
    try {
        http = m_s.authorizedRequest(QStringLiteral("/vantorix/transcribe"), QStringLiteral("POST"));
    } catch (const std::exception &error) {
        const QString description = QString::fromUtf8(error.what());
        verboseLog(QStringLiteral("[ContentViewModel] ❌ Failed to prepare authenticated transcription request: %1").arg(description));
        failAttemptEarly(*request, responderName, QStringLiteral("request_setup_failed"), description,
                         [self] {
                             self->setPermissionStatusMessage(QStringLiteral("Please sign in"));
                             self->showToastMessage(QStringLiteral("❌ Please sign in to use transcription"),
                                                    ToastType::Error, 3);
                         },
                         true);
        QFile::remove(fileURL);
        return;
    }
    runTranscriptionAttempt(http, fileURL, *request, responderName, isHedge);
}

QCoro::Task<> ContentViewModel::runTranscriptionAttempt(QNetworkRequest http, QString fileURL,
                                                        PendingNetworkRequest request, QString responderName,
                                                        bool isHedge)
{
    http.setTransferTimeout(m_s.httpTransferTimeoutMs(request.recordedDurationSeconds));
    const QString requestId = request.idText();
    if (!requestId.isEmpty())
        http.setRawHeader("X-Vantorix-Request-Id", requestId.toUtf8());
    MultipartFormBuilder form(newMultipartBoundary());
    http.setHeader(QNetworkRequest::ContentTypeHeader, form.contentType());

    HTTPTranscriptionFields fields;
    fields.deviceId = m_s.deviceID();
    fields.requestId = requestId;
    fields.model = m_selectedModel;
    fields.selectedLanguage = m_selectedLanguage;
    fields.translationEnabled = m_translationEnabled;
    fields.selectedTranslationLanguage = m_selectedTranslationLanguage;
    fields.translation = request.translation;
    fields.dictationLanguages = m_dictationLanguages;
    fields.keepFillerWords = m_keepFillerWords;
    fields.activeApp = m_s.frontmostApplicationName();
    fields.prompt = transcriptionPrompt();
    fields.dictionaryJSON = dictionaryJSONString();
    fields.retryCount = request.retryCount;
    fields.retryTrigger = request.retryTrigger;
    fields.takeField = takeField;
    fields.isHedge = isHedge;
    const auto parts = transcriptionFormParts(fields);
    for (const auto &part : parts)
        form.addText(part.first, part.second);

    verboseLog(QStringLiteral("[ContentViewModel] Starting transcription with backend"));
    verboseLog(QStringLiteral("[ContentViewModel] Model: %1").arg(m_selectedModel));
    verboseLog(QStringLiteral("[ContentViewModel] Translation enabled: %1").arg(m_translationEnabled ? "YES" : "NO"));
    verboseLog(QStringLiteral("[ContentViewModel] Language used: %1").arg(transcriptionLanguagePart(fields)));
    if (request.retryCount > 0)
        verboseLog(QStringLiteral("[ContentViewModel] HTTP retry attempt %1 (trigger: %2)")
                       .arg(request.retryCount + 1)
                       .arg(request.retryTrigger.value_or(QStringLiteral("unknown"))));

    QPointer<ContentViewModel> self(this);
    // The take file is read off the main thread.
    const auto read = co_await QtConcurrent::run(readTakeFile, fileURL);
    if (!self)
        co_return;
    if (!read.first) {
        const QString description = read.second;
        verboseLog(QStringLiteral("[ContentViewModel] Error reading audio file: %1").arg(description));
        // Every take ends with one completion call, also when its file is gone.
        failUnreadableTake(request, responderName, description);
        co_return;
    }
    form.addFile(QStringLiteral("audio_file"), QStringLiteral("audio.wav"), QStringLiteral("audio/wav"), *read.first);
    const QByteArray body = form.finish();

    startTranscriptionUpload(http, body, request, responderName, isHedge);
}

void ContentViewModel::failUnreadableTake(const PendingNetworkRequest &request, const QString &responderName,
                                          const QString &description)
{
    QPointer<ContentViewModel> self(this);
    failAttemptEarly(request, responderName, QStringLiteral("audio_read_failed"), description,
                     [self] {
                         self->setTranscriptionText(QStringLiteral("Error reading audio file"));
                         self->setPermissionStatusMessage(httpanswer::kFailedStatus);
                     },
                     true);
}

// Kept out of the coroutine: g++ 12 mishandles lambda captures made inside one.
void ContentViewModel::startTranscriptionUpload(const QNetworkRequest &http, const QByteArray &body,
                                                const PendingNetworkRequest &request, const QString &responderName,
                                                bool isHedge)
{
    if (!responseGate.isAttemptActive(request.id, responderName))
        return;   // answered or cancelled meanwhile: never started
    QPointer<ContentViewModel> self(this);
    auto call = m_s.post(http, body, [self, request, responderName](const HTTPAnswerInput &answer) {
        if (self)
            self->handleHTTPTranscriptionResponse(request, responderName, answer);
    });
    if (isHedge)
        m_pendingHedgeTasks.insert(request.id, call);
    else
        m_pendingHTTPTasks.insert(request.id, call);
}

void ContentViewModel::handleHTTPTranscriptionResponse(const PendingNetworkRequest &request,
                                                       const QString &responderName, const HTTPAnswerInput &answer)
{
    if (!responseGate.isAttemptActive(request.id, responderName))
        return;
    const bool isHedge = responderName == responder::HttpHedge;
    auto removeTask = [this, &request, isHedge] {
        if (isHedge)
            m_pendingHedgeTasks.remove(request.id);
        else
            m_pendingHTTPTasks.remove(request.id);
    };
    if (!responseHasTranscript(answer)) {
        const QString reason = answer.errorText ? *answer.errorText
                                                : QStringLiteral("http_%1").arg(answer.isHTTP ? answer.status : 0);
        if (handleAttemptFailure(request, responderName, reason)) {
            removeTask();
            return;
        }
    }
    setIsTranscribing(pendingNetworkRequest && pendingNetworkRequest->id != request.id);
    syncTranscribingWatchdog();

    const HTTPAnswerOutcome out = classifyHTTPTranscriptionAnswer(answer);
    if (answer.isHTTP && !answer.errorText)
        verboseLog(QStringLiteral("[ContentViewModel] HTTP Status Code: %1").arg(answer.status));
    verboseLog(out.logLine);

    QPointer<ContentViewModel> self(this);
    auto queueUpgrade = [this, self, &out] {
        if (!out.upgrade)
            return;
        const UpgradeWindowRequest upgrade = *out.upgrade;
        queueOnMain([self, upgrade] {
            if (self)
                self->requestUpgradeWindow(upgrade.message, upgrade.upgradeURL, upgrade.usage, upgrade.limit);
        });
    };
    switch (out.report) {
    case HTTPAnswerReport::Success:
        recordResponseReceived(int(out.transcript.size()), request, responderName);
        finishPendingRequest(true, request);
        setTranscriptionText(out.transcript);
        if (out.usageRemaining)
            verboseLog(QStringLiteral("[ContentViewModel] Usage remaining: %1").arg(*out.usageRemaining));
        if (out.isPremium) {
            verboseLog(QStringLiteral("[ContentViewModel] Premium user: %1").arg(*out.isPremium ? "Yes" : "No"));
            setIsPremiumUser(*out.isPremium);
        }
        setPermissionStatusMessage(out.statusLine);
        takes::updateProductivityStats(out.transcript, *m_defaults, now());
        callCompletion(out.transcript);
        break;
    case HTTPAnswerReport::Event:
        sendClientEvent(QStringLiteral("vantorix.client.response.failed"), QStringLiteral("response"),
                        QStringLiteral("error"), request, std::nullopt, msSince(request.startedAt), out.message);
        finishPendingRequest(true, request);
        lastPasteTelemetryContext.reset();
        setTranscriptionText(out.transcriptionText);
        setPermissionStatusMessage(out.statusLine);
        queueUpgrade();
        callCompletion(QString());
        break;
    case HTTPAnswerReport::FailureHandler:
        handleRequestFailure(out.message, true, out.failureCode, request);
        setTranscriptionText(out.transcriptionText);
        setPermissionStatusMessage(out.statusLine);
        callCompletion(QString());
        break;
    }
    if (out.deleteTakeFile)
        QFile::remove(request.fileURL);
    removeTask();
}

// ---------------------------------------------------------------------------
// OpenRouter direct

void ContentViewModel::transcribeWithOpenRouter(const QString &fileURL, const QString &model)
{
    std::optional<QUuid> requestID;
    if (pendingNetworkRequest)
        requestID = pendingNetworkRequest->id;
    // A newer direct take replaces a running one.
    cancelDirectTranscription();
    const quint64 generation = m_directGeneration;
    m_directCancellation = std::make_shared<OpenRouterTranscription::Cancellation>();
    runDirectTranscription(fileURL, model, m_selectedLanguage, requestID, generation);
}

void ContentViewModel::cancelDirectTranscription()
{
    ++m_directGeneration;
    if (m_directCancellation) {
        m_directCancellation->cancel();
        m_directCancellation.reset();
    }
}

static std::optional<QUuid> currentId(const std::optional<PendingNetworkRequest> &pending)
{
    return pending ? std::optional<QUuid>(pending->id) : std::nullopt;
}

QCoro::Task<> ContentViewModel::runDirectTranscription(QString fileURL, QString model, QString language,
                                                       std::optional<QUuid> requestID, quint64 generation)
{
    QPointer<ContentViewModel> self(this);
    if (!requestID)
        co_return;   // nothing pending: nothing is sent
    const auto read = co_await QtConcurrent::run(readTakeFile, fileURL);
    if (!self)
        co_return;
    if (!read.first) {
        failDirectTranscription(read.second, requestID, generation);
        co_return;
    }
    QString text;
    QString failure;
    bool failed = false;
    try {
        const std::shared_ptr<OpenRouterTranscription::Cancellation> cancellation = m_directCancellation;
        text = co_await m_s.openRouterTranscribe(*read.first, model, language, directRetryNotice(requestID),
                                                 cancellation);
    } catch (const OpenRouterTranscription::Failure &error) {
        failed = true;
        failure = error.message();
    } catch (const std::exception &error) {
        failed = true;
        failure = QString::fromUtf8(error.what());
    }
    if (!self)
        co_return;
    if (failed)
        failDirectTranscription(failure, requestID, generation);
    else
        finishDirectTranscription(text, requestID, generation);
}

std::function<void(int)> ContentViewModel::directRetryNotice(std::optional<QUuid> requestID)
{
    QPointer<ContentViewModel> self(this);
    return [self, requestID](int nextAttempt) {
        if (self)
            self->showOpenRouterRetryStatus(nextAttempt, requestID);
    };
}

void ContentViewModel::showOpenRouterRetryStatus(int nextAttempt, std::optional<QUuid> requestID)
{
    if (currentId(pendingNetworkRequest) != requestID)
        return;
    setPermissionStatusMessage(QStringLiteral("OpenRouter is busy. Retrying (%1/3)\u2026").arg(nextAttempt + 1));
}

void ContentViewModel::finishDirectTranscription(const QString &text, std::optional<QUuid> requestID,
                                                 quint64 generation)
{
    if (generation != m_directGeneration || currentId(pendingNetworkRequest) != requestID)
        return;
    setTranscriptionText(text);
    takes::updateProductivityStats(text, *m_defaults, now());
    recordResponseReceived(int(text.size()));
    finishPendingRequest(true);
    setIsTranscribing(false);
    setPermissionStatusMessage(text.isEmpty() ? QStringLiteral("No speech detected")
                                              : QStringLiteral("Transcription complete"));
    callCompletion(text);
}

void ContentViewModel::failDirectTranscription(const QString &message, std::optional<QUuid> requestID,
                                               quint64 generation)
{
    if (generation != m_directGeneration || currentId(pendingNetworkRequest) != requestID)
        return;
    if (pendingNetworkRequest) {
        const PendingNetworkRequest request = *pendingNetworkRequest;
        sendClientEvent(QStringLiteral("vantorix.client.response.failed"), QStringLiteral("response"),
                        QStringLiteral("error"), request, std::nullopt, msSince(request.startedAt), message);
        finishPendingRequest(true, request);
        lastPasteTelemetryContext.reset();
    }
    setIsTranscribing(false);
    setPermissionStatusMessage(message);
    showToastMessage(message, ToastType::Error, 6);
    callCompletion(QString());
}

// ---------------------------------------------------------------------------
// cancel and capture release

void ContentViewModel::cancelRecording()
{
    verboseLog(QStringLiteral("[ContentViewModel] Canceling active recording flow"));
    activeTranslation.reset();
    responseGate.clear();
    queuedPasteResults.clear();
    const std::optional<QString> file = pendingNetworkRequest ? std::optional<QString>(pendingNetworkRequest->fileURL)
                                                              : recordingURL;
    if (pendingNetworkRequest) {
        const PendingNetworkRequest request = *pendingNetworkRequest;
        sendClientEvent(QStringLiteral("vantorix.client.request.canceled"), QStringLiteral("response"),
                        QStringLiteral("canceled"), request, std::nullopt, msSince(request.startedAt),
                        QStringLiteral("client_cancel"));
    }
    lastPasteTelemetryContext.reset();
    finishPendingRequest(false);
    // A take cancelled while the microphone listens past the release has no end to wait for.
    cancelTimer(m_tailFallbackTimer);
    releaseCapture();
    cancelHTTPTasks();
    cancelDirectTranscription();
    m_s.socket->cancelRecording(QStringLiteral("client_cancel"), true);
    recordingURL.reset();
    if (file && !file->isEmpty())
        QFile::remove(*file);
    if (m_isActiveRecordingMode && showActiveRecordingStopped)
        showActiveRecordingStopped();
    QPointer<ContentViewModel> self(this);
    queueOnMain([self] {
        if (!self)
            return;
        self->setIsRecording(false);
        self->setIsTranscribing(false);
        self->setAudioLevel(0);
        self->setPermissionStatusMessage(QStringLiteral("Recording canceled"));
    });
}

bool ContentViewModel::keepAwaitedTakeOnQuit()
{
    if (!pendingNetworkRequest || pendingNetworkRequest->mode != PendingRequestMode::Transcription)
        return false;
    const PendingNetworkRequest request = *pendingNetworkRequest;
    // The request leaves the gate first, so that the aborted uploads' answers
    // find nothing to act on (and delete nothing).
    finishPendingRequest(false, request);
    cancelHTTPTasks();
    cancelDirectTranscription();
    const bool kept = m_s.keepUnsent
                      && m_s.keepUnsent(request.fileURL, QStringLiteral("quit"), request.recordedDurationSeconds,
                                        request.translation);
    verboseLog(QStringLiteral("[ContentViewModel] Quitting while take %1 waits for its text: %2")
                   .arg(request.idText(), kept ? QStringLiteral("kept for another try")
                                               : QStringLiteral("not kept")));
    return kept;
}

void ContentViewModel::cancelHTTPTasks()
{
    for (auto *tasks : {&m_pendingHTTPTasks, &m_pendingHedgeTasks}) {
        for (const auto &task : std::as_const(*tasks))
            task->cancel();
        tasks->clear();
    }
}

void ContentViewModel::releaseCapture()
{
    cancelDelayedCaptureStart();
    cancelTimer(m_startTimeoutTimer);
    if (m_socketStartWanted) {
        *m_socketStartWanted = false;
        m_socketStartWanted.reset();
    }
    if (TakeCapture *c = capture())
        c->release();
    restoreOriginalInputDevice();
    QPointer<ContentViewModel> self(this);
    queueOnMain([self] {
        if (self && self->onCaptureIdle)
            self->onCaptureIdle();
    });
    m_s.scheduler->schedule(100, this, [self] {
        if (self && self->prewarmAudioEngine)
            self->prewarmAudioEngine();
    });
}

// ---------------------------------------------------------------------------
// feedback

void ContentViewModel::showToastMessage(const QString &message, ToastType type, double longestSeconds)
{
    // Length in user-perceived characters: an emoji or a letter with its marks counts once.
    qsizetype characters = 0;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, message);
    while (graphemes.toNextBoundary() > 0)
        ++characters;
    const double seconds = std::min(longestSeconds, std::max(2.0, 1.2 + 0.045 * double(characters)));
    QPointer<ContentViewModel> self(this);
    queueOnMain([self, message, type, seconds] {
        if (self)
            self->presentToast(message, type, seconds);
    });
}

void ContentViewModel::presentToast(const QString &message, ToastType type, double seconds)
{
    cancelTimer(m_toastTimer);
    setToastMessage(message);
    toastType = type;
    setShowToast(true);
    m_s.notifications->post(QStringLiteral("ToastStateChanged"));
    QPointer<ContentViewModel> self(this);
    // Rounded, not truncated: 2.1 s is 2100 ms, not 2099.
    m_toastTimer = m_s.scheduler->schedule(qRound64(seconds * 1000.0), this, [self] {
        if (!self)
            return;
        self->m_toastTimer = 0;
        self->dismissToast();
    });
}

void ContentViewModel::dismissToast()
{
    cancelTimer(m_toastTimer);
    setShowToast(false);
    setToastMessage(QString());
    m_s.notifications->post(QStringLiteral("ToastStateChanged"));
}

void ContentViewModel::requestUpgradeWindow(const QString &message, const QString &upgradeURL,
                                            std::optional<qint64> usage, std::optional<qint64> limit)
{
    m_s.notifications->post(QStringLiteral("ShowUpgradeWindow"),
                            {{QStringLiteral("message"), message},
                             {QStringLiteral("upgradeUrl"), upgradeURL},
                             {QStringLiteral("currentUsage"), usage ? QVariant(*usage) : QVariant::fromValue(nullptr)},
                             {QStringLiteral("limit"), limit ? QVariant(*limit) : QVariant::fromValue(nullptr)}});
}

void ContentViewModel::flashExecutedCommand(const std::optional<QString> &icon, const std::optional<QColor> &color,
                                            const std::optional<QString> &image, double seconds)
{
    cancelTimer(m_commandIconTimer);
    setExecutedCommandIcon(icon.value_or(QString()));
    executedCommandColor = color;
    setExecutedCommandImage(image.value_or(QString()));
    QPointer<ContentViewModel> self(this);
    m_commandIconTimer = m_s.scheduler->schedule(qint64(seconds * 1000.0), this, [self] {
        if (!self)
            return;
        self->m_commandIconTimer = 0;
        self->clearExecutedCommand();
    });
}

void ContentViewModel::clearExecutedCommand()
{
    cancelTimer(m_commandIconTimer);
    setExecutedCommandIcon(QString());
    executedCommandColor.reset();
    setExecutedCommandImage(QString());
}

void ContentViewModel::presentPendingWebCommand(const VoiceCommand &command)
{
    setPendingWebCommandInput(QString());
    pendingWebCommand = command;
    Q_EMIT pendingWebCommandChanged();
}

void ContentViewModel::dismissPendingWebCommand()
{
    pendingWebCommand.reset();
    Q_EMIT pendingWebCommandChanged();
    setPendingWebCommandInput(QString());
}

void ContentViewModel::submitPendingWebCommand()
{
    if (!pendingWebCommand)
        return;
    const QString context = m_pendingWebCommandInput.trimmed();
    if (context.isEmpty())
        return;
    const VoiceCommand command = *pendingWebCommand;
    const QColor tint = colorFromHex(command.iconColor).value_or(QColor(0, 122, 255));
    QPointer<ContentViewModel> self(this);
    queueOnMain([self, command, tint] {
        if (self)
            self->flashExecutedCommand(command.iconName, tint, std::nullopt, 2.5);
    });
    queueOnMain([self] {
        if (self)
            self->dismissPendingWebCommand();
    });
    if (openWebPage)
        runWebCommand(command, context);
}

QCoro::Task<> ContentViewModel::runWebCommand(VoiceCommand command, QString context)
{
    QPointer<ContentViewModel> self(this);
    const TranscriptOutcome outcome = co_await openWebPage(command, context);
    if (!self)
        co_return;
    showWebCommandOutcome(command, outcome);
}

void ContentViewModel::showWebCommandOutcome(const VoiceCommand &command, const TranscriptOutcome &outcome)
{
    QString phrase = command.triggerPhrase.toLower();
    bool start = true;
    for (qsizetype i = 0; i < phrase.size(); ++i) {
        if (phrase.at(i).isSpace())
            start = true;
        else if (start) {
            phrase[i] = phrase.at(i).toUpper();
            start = false;
        }
    }
    showToastMessage(phrase + QStringLiteral(": ") + outcome.message.left(80),
                     outcome.succeeded ? ToastType::Success : ToastType::Error, 4);
}

// ---------------------------------------------------------------------------
// session, runtime configuration, active recording

void ContentViewModel::restoreConnectionState(const QString &email)
{
    const auto token = m_s.accessToken();
    if (!token || token->isEmpty())
        return;
    m_defaults->setString(QStringLiteral("connected_user_email"), email);
    m_defaults->setBool(QStringLiteral("is_connected_to_webapp"), true);
    m_defaults->synchronize();
    verboseLog(QStringLiteral("[ContentViewModel] Auto-login: Restored connection state"));
}

void ContentViewModel::invalidateSession(const QString &reason, bool clearDictionary, bool invalidateStoredSession)
{
    verboseLog(QStringLiteral("[ContentViewModel] Invalidating session: %1").arg(reason));
    cancelTimer(m_startTimeoutTimer);
    cancelTimer(m_timeoutTimer);
    cancelTimer(m_hedgeTimer);
    // Answers still on their way must not be pasted into the next session.
    cancelHTTPTasks();
    cancelDirectTranscription();
    pendingNetworkRequest.reset();
    responseGate.clear();
    queuedPasteResults.clear();
    lastPasteTelemetryContext.reset();
    recentSuccessfulResponseLatenciesMs.clear();
    recentBaselineLatenciesMs.clear();
    clearConversation();
    isVoiceToChat = false;
    setUserEmail(QString());
    m_s.socket->disconnectSocket();
    if (invalidateStoredSession)
        VantorixSessionManager::invalidateSession(reason, clearDictionary);
}

void ContentViewModel::migrateLegacySessionToken(const QString &email)
{
    for (const QString &name : VantorixSessionManager::legacyDefaultsSuiteNames()) {
        const auto suite = UserDefaults::suite(name);
        if (!suite)
            continue;
        const auto stored = VantorixSessionManager::storedEmail(*suite);
        if (!stored || *stored != email)
            continue;
        const auto token = suite->string(QStringLiteral("access_token"));
        if (!token || token->isEmpty())
            continue;
        if (VantorixSessionManager::migrateSession(*suite, email).movedToken) {
            verboseLog(QStringLiteral("[ContentViewModel] Auto-login: Migrated session token from domain %1").arg(name));
            return;
        }
    }
}

void ContentViewModel::adoptRemoteSelectedModel()
{
    if (m_defaults->boolValue(QStringLiteral("userOverrodeSelectedModel")))
        return;
    const QString stored = m_defaults->string(QStringLiteral("selectedModel")).value_or(QString());
    if (stored.isEmpty() || stored == m_selectedModel)
        return;
    verboseLog(QStringLiteral("[ContentViewModel] Adopting remote selectedModel: %1").arg(stored));
    setSelectedModel(stored);
}

void ContentViewModel::adoptRuntimeConfigOnMain()
{
    queueOnMain([self = QPointer<ContentViewModel>(this)] {
        if (self)
            self->adoptRemoteSelectedModel();
    });
}

void ContentViewModel::refreshAccessibilityStatus()
{
    const bool trusted = accessibilityTrusted && accessibilityTrusted();
    QPointer<ContentViewModel> self(this);
    queueOnMain([self, trusted] {
        if (self)
            self->setAccessibilityGranted(trusted);
    });
}

void ContentViewModel::beginActiveRecording(const QString &id, const QString &title,
                                            const std::optional<QString> &quality)
{
    activeRecordingId = id;
    activeRecordingTitle = title.isEmpty() ? QStringLiteral("Untitled Recording") : title;
    activeRecordingQuality = quality;
    setIsActiveRecordingMode(true);
    showToastMessage(QStringLiteral("🔴 Active Recording Mode Started"), ToastType::Info, 3);
    startRecording();
    verboseLog(QStringLiteral("[ContentViewModel] ✅ Active recording mode started - ID: %1").arg(id));
}

// ---------------------------------------------------------------------------
// login item and contacts

void ContentViewModel::syncLaunchAtLogin()
{
    if (!m_defaults->contains(QStringLiteral("autoStartEnabled"))
        && m_s.loginItems->status() == LoginItemService::Status::NotRegistered)
        m_s.loginItems->registerItem();
    setAutoStartEnabled(m_s.loginItems->status() == LoginItemService::Status::Enabled);
    m_defaults->setBool(QStringLiteral("autoStartEnabled"), m_autoStartEnabled);
}

void ContentViewModel::setLaunchAtLogin(bool on)
{
    if (on) {
        m_s.loginItems->registerItem();
        if (m_s.loginItems->status() == LoginItemService::Status::RequiresApproval)
            m_s.loginItems->openSystemSettingsLoginItems();
    } else {
        m_s.loginItems->unregisterItem();
    }
    setAutoStartEnabled(m_s.loginItems->status() == LoginItemService::Status::Enabled);
    savePreferences();
}

void ContentViewModel::checkContactsPermission()
{
    const bool authorized = m_s.contacts->authorizationStatus() == ContactsProvider::AuthorizationStatus::Authorized;
    QPointer<ContentViewModel> self(this);
    queueOnMain([self, authorized] {
        if (!self)
            return;
        self->setContactsPermissionGranted(authorized);
        if (authorized && self->fetchContacts)
            self->fetchContacts();
    });
}

// ---------------------------------------------------------------------------
// published state

void ContentViewModel::setAudioLevel(float value) { publish(m_audioLevel, value, &ContentViewModel::audioLevelChanged); }

void ContentViewModel::setIsRecording(bool value) { publish(m_isRecording, value, &ContentViewModel::isRecordingChanged); }

void ContentViewModel::setPermissionStatusMessage(const QString &value) { publish(m_permissionStatusMessage, value, &ContentViewModel::permissionStatusMessageChanged); }

void ContentViewModel::setTranscriptionText(const QString &value) { publish(m_transcriptionText, value, &ContentViewModel::transcriptionTextChanged); }

void ContentViewModel::setIsTranscribing(bool value)
{
    if (m_isTranscribing == value)
        return;
    m_isTranscribing = value;
    Q_EMIT isTranscribingChanged();
    syncTranscribingWatchdog();
}

void ContentViewModel::setSelectedLanguage(const QString &value) { publish(m_selectedLanguage, value, &ContentViewModel::selectedLanguageChanged); }

void ContentViewModel::setKeepFillerWords(bool value)
{
    if (m_keepFillerWords == value)
        return;
    m_keepFillerWords = value;
    Q_EMIT keepFillerWordsChanged();
    m_defaults->setBool(QStringLiteral("keepFillerWords"), value);
}

void ContentViewModel::setDictationLanguages(const QStringList &value)
{
    if (m_dictationLanguages == value)
        return;
    m_dictationLanguages = value;
    Q_EMIT dictationLanguagesChanged();
    dictationLanguagesDidSet();
}

void ContentViewModel::setSelectedModel(const QString &value) { publish(m_selectedModel, value, &ContentViewModel::selectedModelChanged); }

void ContentViewModel::setCustomPrompt(const QString &value) { publish(m_customPrompt, value, &ContentViewModel::customPromptChanged); }

void ContentViewModel::setIsPremiumUser(bool value) { publish(m_isPremiumUser, value, &ContentViewModel::isPremiumUserChanged); }

void ContentViewModel::setRealTimePreviewEnabled(bool value) { publish(m_realTimePreviewEnabled, value, &ContentViewModel::realTimePreviewEnabledChanged); }

void ContentViewModel::setPrivacyModeEnabled(bool value) { publish(m_privacyModeEnabled, value, &ContentViewModel::privacyModeEnabledChanged); }

void ContentViewModel::setContactsPermissionGranted(bool value) { publish(m_contactsPermissionGranted, value, &ContentViewModel::contactsPermissionGrantedChanged); }

void ContentViewModel::setTranslationEnabled(bool value) { publish(m_translationEnabled, value, &ContentViewModel::translationEnabledChanged); }

void ContentViewModel::setSelectedTranslationLanguage(const QString &value) { publish(m_selectedTranslationLanguage, value, &ContentViewModel::selectedTranslationLanguageChanged); }

void ContentViewModel::setAutoStartEnabled(bool value) { publish(m_autoStartEnabled, value, &ContentViewModel::autoStartEnabledChanged); }

void ContentViewModel::setStackOverlappingRecordings(bool value) { publish(m_stackOverlappingRecordings, value, &ContentViewModel::stackOverlappingRecordingsChanged); }

void ContentViewModel::setHasFunctionCalls(bool value) { publish(m_hasFunctionCalls, value, &ContentViewModel::hasFunctionCallsChanged); }

void ContentViewModel::setEnableFunctions(bool value) { publish(m_enableFunctions, value, &ContentViewModel::enableFunctionsChanged); }

void ContentViewModel::setChatModeEnabled(bool value) { publish(m_chatModeEnabled, value, &ContentViewModel::chatModeEnabledChanged); }

void ContentViewModel::setIsActiveRecordingMode(bool value) { publish(m_isActiveRecordingMode, value, &ContentViewModel::isActiveRecordingModeChanged); }

void ContentViewModel::setShowToast(bool value) { publish(m_showToast, value, &ContentViewModel::showToastChanged); }

void ContentViewModel::setToastMessage(const QString &value) { publish(m_toastMessage, value, &ContentViewModel::toastMessageChanged); }

void ContentViewModel::setUserEmail(const QString &value) { publish(m_userEmail, value, &ContentViewModel::userEmailChanged); }

void ContentViewModel::setAccessibilityGranted(bool value) { publish(m_accessibilityGranted, value, &ContentViewModel::accessibilityGrantedChanged); }

void ContentViewModel::setExecutedCommandIcon(const QString &value) { publish(m_executedCommandIcon, value, &ContentViewModel::executedCommandIconChanged); }

void ContentViewModel::setExecutedCommandImage(const QString &value) { publish(m_executedCommandImage, value, &ContentViewModel::executedCommandImageChanged); }

void ContentViewModel::setPendingWebCommandInput(const QString &value) { publish(m_pendingWebCommandInput, value, &ContentViewModel::pendingWebCommandInputChanged); }

void ContentViewModel::setUseWebSocket(bool value) { publish(m_useWebSocket, value, &ContentViewModel::useWebSocketChanged); }

void ContentViewModel::setShowContactsWindow(bool value) { publish(m_showContactsWindow, value, &ContentViewModel::showContactsWindowChanged); }

void ContentViewModel::setShowChatSidebar(bool value) { publish(m_showChatSidebar, value, &ContentViewModel::showChatSidebarChanged); }

void ContentViewModel::setVisualizationVolatility(double value) { publish(m_visualizationVolatility, value, &ContentViewModel::visualizationVolatilityChanged); }

void ContentViewModel::setVisualizationDamping(double value) { publish(m_visualizationDamping, value, &ContentViewModel::visualizationDampingChanged); }

void ContentViewModel::setContacts(const QList<ContactInfo> &value) { publish(m_contacts, value, &ContentViewModel::contactsChanged); }

void ContentViewModel::setSelectedContact(const std::optional<ContactInfo> &value) { publish(m_selectedContact, value, &ContentViewModel::selectedContactChanged); }

void ContentViewModel::clearConversation()
{
    setConversationHistory({});
    verboseLog(QStringLiteral("[ContentViewModel] Conversation history cleared"));
}

void ContentViewModel::setConversationHistory(const QList<ChatMessage> &value) { publish(m_conversationHistory, value, &ContentViewModel::conversationHistoryChanged); }
