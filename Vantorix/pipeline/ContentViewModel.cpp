#include "pipeline/ContentViewModel.h"

#include <QMetaMethod>

#include "pipeline/ChatTakeAnswers.h"
#include "pipeline/ClientTelemetry.h"
#include "pipeline/DictationFeedback.h"
#include "pipeline/DictationPreferences.h"
#include "pipeline/DictationSession.h"
#include "pipeline/HTTPTranscriptionRequest.h"
#include "pipeline/NetworkPost.h"
#include "pipeline/PendingTranscription.h"
#include "pipeline/SocketAnswers.h"
#include "pipeline/TakeFiles.h"
#include "pipeline/TakeLifecycle.h"
#include "pipeline/TakeStatus.h"
#include "pipeline/TranscriptionUploads.h"
#include "pipeline/UnavailableContactsProvider.h"
#include "pipeline/UnavailableDictationSocket.h"
#include "pipeline/UnavailableLoginItem.h"
#include "pipeline/UnavailableRoles.h"

#include "api/RuntimeConfigManager.h"
#include "foundation/FileLog.h"
#include "foundation/FoundationSettings.h"

#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

#include <QPointer>

#include <stdexcept>
#include <utility>

// The collaborators of a view model that nobody connected.
struct ContentViewModel::OwnedFallbacks {
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<SystemClock> clock;
    std::unique_ptr<QtScheduler> scheduler;
    std::unique_ptr<NotificationCenter> notifications;
    std::unique_ptr<UnavailableDictationSocket> socket;
    std::unique_ptr<UnavailableLoginItem> loginItems;
    std::unique_ptr<UnavailableContactsProvider> contacts;
    UnavailableRoles roles;
    QStringList unwiredRoles;
};

template<class T, class Field>
static void ownIfUnset(Field *&field, std::unique_ptr<T> &owned)
{
    if (!field) {
        owned = std::make_unique<T>();
        field = owned.get();
    }
}

ContentViewModel::Services ContentViewModel::withFallbacks(Services s, OwnedFallbacks &owned)
{
    ownIfUnset(s.defaults, owned.defaults);
    ownIfUnset(s.clock, owned.clock);
    ownIfUnset(s.scheduler, owned.scheduler);
    ownIfUnset(s.notifications, owned.notifications);
    ownIfUnset(s.socket, owned.socket);
    ownIfUnset(s.loginItems, owned.loginItems);
    ownIfUnset(s.contacts, owned.contacts);
    owned.unwiredRoles = s.roles.unwiredNames();
    s.roles = owned.roles.fill(s.roles);
    if (!s.sendTelemetry)
        s.sendTelemetry = [](const QVariantMap &) {};
    if (!s.deviceID)
        s.deviceID = [] { return QString(); };
    if (!s.accessToken)
        s.accessToken = [] { return std::optional<QString>(); };
    if (!s.defaultChatModel)
        s.defaultChatModel = [] { return QString(); };
    if (!s.agentASREngine)
        s.agentASREngine = [] { return QStringLiteral("server"); };
    if (!s.authorizedRequest)
        s.authorizedRequest = [](const QString &, const QString &) -> QNetworkRequest {
            throw std::runtime_error("The transcription service is not available.");
        };
    if (!s.post)
        s.post = takeUploadPost(*s.scheduler);
    if (!s.openUploadConnection)
        s.openUploadConnection = [](const QNetworkRequest &) {};
    if (!s.keepUnsent)
        s.keepUnsent = [](const QString &, const QString &, double, const std::optional<TakeTranslation> &) {
            return false;
        };
    if (!s.frontmostApplicationName)
        s.frontmostApplicationName = [] { return takes::frontmostApplicationName(); };
    if (!s.openRouterTranscribe)
        s.openRouterTranscribe = [](QByteArray, QString, QString, std::function<void(int)>,
                                    std::shared_ptr<OpenRouterTranscription::Cancellation>) -> QCoro::Task<QString> {
            throw OpenRouterTranscription::Failure(QStringLiteral("OpenRouter transcription is not available."));
            co_return QString();
        };
    if (!s.reconnectDevice)
        s.reconnectDevice = []() -> QCoro::Task<std::optional<VantorixConnectSession>> { co_return std::nullopt; };
    if (!s.retryUnsent)
        s.retryUnsent = [] {};
    if (!s.uptime)
        s.uptime = [clock = s.clock] { return double(clock->monotonicMs()) / 1000.0; };
    if (!s.httpTransferTimeoutMs)
        s.httpTransferTimeoutMs = [](double seconds) { return int(httpTranscriptionTimeoutSeconds(seconds) * 1000.0); };
    return s;
}

ContentViewModel::ContentViewModel(QObject *parent) : ContentViewModel(Services(), parent) {}

ContentViewModel::ContentViewModel(Services services, QObject *parent)
    : QObject(parent), m_owned(std::make_unique<OwnedFallbacks>()), m_s(withFallbacks(std::move(services), *m_owned)),
      m_feedback(std::make_unique<DictationFeedback>(*m_s.scheduler, *m_s.notifications, m_s.roles))
{
    verboseLog(QStringLiteral("[ContentViewModel INIT] Initialized WITHOUT an audio source (made at the first take)."));
    if (!m_owned->unwiredRoles.isEmpty())
        verboseLog(QStringLiteral("[ContentViewModel] Not available: %1")
                       .arg(m_owned->unwiredRoles.join(QStringLiteral(", "))));
    TakeSession &take = m_take;
    const DictationRoles &roles = m_s.roles;
    m_outcomes.onComplete = [this](const QString &text) { Q_EMIT transcriptionCompleted(text); };
    m_outcomes.onPartial = [this](const QString &text) { Q_EMIT partialTranscript(text); };
    m_outcomes.onCaptureIdle = [this] { Q_EMIT captureIdle(); };

    // The parts, each with its collaborators; the later ones use the earlier.
    m_status = std::make_unique<TakeStatus>();
    m_telemetry = std::make_unique<ClientTelemetry>(
        ClientTelemetry::Sources{m_s.sendTelemetry, m_s.deviceID, m_s.defaultChatModel,
                                 [this] { return selectedModel(); }, [this] { return accessibilityGranted(); }},
        *m_s.clock, take);
    m_preferences = std::make_unique<DictationPreferences>(
        *m_s.defaults, *m_s.notifications, *m_s.scheduler, *m_s.loginItems, roles,
        DictationPreferences::Sources{m_s.frontmostApplicationName, m_s.useServerEngine, m_s.network});
    m_session = std::make_unique<DictationSession>(
        *m_s.defaults, *m_s.socket, *m_s.contacts, *m_feedback, roles,
        DictationSession::Sources{m_s.accessToken, m_s.reconnectDevice, m_s.retryUnsent, m_s.whenTokenKnown});
    m_pending = std::make_unique<PendingTranscription>(
        *m_s.scheduler, *m_s.clock, take, *m_status, *m_feedback, *m_telemetry, *m_s.socket, roles, m_outcomes,
        PendingTranscription::Sources{m_s.agentASREngine, m_s.keepUnsent});
    m_uploads = std::make_unique<TranscriptionUploads>(
        *m_s.defaults, *m_s.notifications, *m_s.clock, roles, m_outcomes,
        TranscriptionUploads::Sources{m_s.authorizedRequest, m_s.post, m_s.httpTransferTimeoutMs, m_s.deviceID,
                                      m_s.frontmostApplicationName, m_s.openRouterTranscribe, m_s.openUploadConnection},
        TranscriptionUploads::Parts{take, *m_status, *m_feedback, *m_telemetry, *m_preferences, *m_session,
                                    *m_pending});
    m_lifecycle = std::make_unique<TakeLifecycle>(
        *m_s.scheduler, *m_s.clock, *m_s.defaults, *m_s.socket, roles, m_outcomes,
        TakeLifecycle::Sources{m_s.capture, m_s.audioInput, m_s.uptime, m_s.frontmostApplicationName,
                               m_s.agentASREngine, m_s.defaultChatModel, m_s.keepUnsent},
        TakeLifecycle::Parts{take, *m_status, *m_feedback, *m_telemetry, *m_preferences, *m_session, *m_pending,
                             *m_uploads});
    m_answers = std::make_unique<SocketAnswers>(
        *m_s.socket, *m_s.defaults, *m_s.notifications, *m_s.clock, roles, m_outcomes,
        SocketAnswers::Parts{take, *m_status, *m_feedback, *m_telemetry, *m_preferences, *m_pending, *m_lifecycle});
    m_chatAnswers = std::make_unique<ChatTakeAnswers>(
        roles, m_outcomes, ChatTakeAnswers::Parts{take, *m_status, *m_feedback, *m_telemetry, *m_session, *m_pending});

    // How the parts reach each other without knowing each other.
    connect(m_pending.get(), &PendingTranscription::attemptWanted, m_uploads.get(),
            &TranscriptionUploads::transcribeOverHTTP);
    connect(m_session.get(), &DictationSession::storedSessionUnusable, this,
            [this](const QString &reason) { invalidateSession(reason, false, true); });
    publishParts();

    // The start: the saved account (once the keyring has answered; the
    // GUI thread does not wait for it) and the device's registration that
    // follows it, the login item, the socket's listeners, the model list and
    // the permissions.
    QPointer<ContentViewModel> account(this);
    m_session->autoLoginWhenTokenKnown([account] {
        if (!account)
            return;
        verboseLog(QStringLiteral("[ContentViewModel] Connection status loaded - Connected: %1")
                       .arg(account->m_s.defaults->boolValue(foundationsettings::kIsConnectedToWebapp.name) ? "true"
                                                                                                            : "false"));
        account->m_session->refreshDeviceConnection();
    });
    m_preferences->syncLaunchAtLogin();
    m_answers->listen();
    m_session->followSocketConnection();
    if (m_s.fetchModelCatalog)
        m_preferences->catalog().fetchTranscriptionModels(0);
    // The address book is not looked at before onboarding is done.
    if (m_s.defaults->boolValue(foundationsettings::kHasCompletedOnboarding.name))
        checkContactsPermission();
    refreshAccessibilityStatus();
    QPointer<ContentViewModel> self(this);
    m_s.notifications->observe(RuntimeConfigManager::kUpdatedNotification, this, [self](const VantorixRuntimeConfig &) {
        if (self)
            self->adoptRuntimeConfigOnMain();
    });
}

// The parts go in the reverse order of their making: the socket's listeners
// first, the collaborators they use last.
ContentViewModel::~ContentViewModel() = default;

// Each part's change signals become the facade's.
void ContentViewModel::publishParts()
{
    auto forward = [this](auto *part, auto partSignal, auto facadeSignal) {
        connect(part, partSignal, this, facadeSignal);
    };
    using V = ContentViewModel;
    TakeStatus *status = m_status.get();
    forward(status, &TakeStatus::audioLevelChanged, &V::audioLevelChanged);
    forward(status, &TakeStatus::isRecordingChanged, &V::isRecordingChanged);
    forward(status, &TakeStatus::isTranscribingChanged, &V::isTranscribingChanged);
    forward(status, &TakeStatus::transcriptionTextChanged, &V::transcriptionTextChanged);
    forward(status, &TakeStatus::isActiveRecordingModeChanged, &V::isActiveRecordingModeChanged);
    forward(status, &TakeStatus::hasFunctionCallsChanged, &V::hasFunctionCallsChanged);

    DictationFeedback *feedback = m_feedback.get();
    forward(feedback, &DictationFeedback::statusLineChanged, &V::permissionStatusMessageChanged);
    forward(feedback, &DictationFeedback::showToastChanged, &V::showToastChanged);
    forward(feedback, &DictationFeedback::toastMessageChanged, &V::toastMessageChanged);
    forward(feedback, &DictationFeedback::toastStateChanged, &V::toastStateChanged);
    forward(feedback, &DictationFeedback::executedCommandIconChanged, &V::executedCommandIconChanged);
    forward(feedback, &DictationFeedback::executedCommandImageChanged, &V::executedCommandImageChanged);
    forward(feedback, &DictationFeedback::pendingWebCommandChanged, &V::pendingWebCommandChanged);
    forward(feedback, &DictationFeedback::pendingWebCommandInputChanged, &V::pendingWebCommandInputChanged);

    DictationPreferences *prefs = m_preferences.get();
    forward(prefs, &DictationPreferences::selectedLanguageChanged, &V::selectedLanguageChanged);
    forward(prefs, &DictationPreferences::keepFillerWordsChanged, &V::keepFillerWordsChanged);
    forward(prefs, &DictationPreferences::dictationLanguagesChanged, &V::dictationLanguagesChanged);
    forward(prefs, &DictationPreferences::selectedModelChanged, &V::selectedModelChanged);
    forward(prefs, &DictationPreferences::customPromptChanged, &V::customPromptChanged);
    forward(prefs, &DictationPreferences::isPremiumUserChanged, &V::isPremiumUserChanged);
    forward(prefs, &DictationPreferences::realTimePreviewEnabledChanged, &V::realTimePreviewEnabledChanged);
    forward(prefs, &DictationPreferences::privacyModeEnabledChanged, &V::privacyModeEnabledChanged);
    forward(prefs, &DictationPreferences::translationEnabledChanged, &V::translationEnabledChanged);
    forward(prefs, &DictationPreferences::selectedTranslationLanguageChanged, &V::selectedTranslationLanguageChanged);
    forward(prefs, &DictationPreferences::autoStartEnabledChanged, &V::autoStartEnabledChanged);
    forward(prefs, &DictationPreferences::stackOverlappingRecordingsChanged, &V::stackOverlappingRecordingsChanged);
    forward(prefs, &DictationPreferences::enableFunctionsChanged, &V::enableFunctionsChanged);
    forward(prefs, &DictationPreferences::chatModeEnabledChanged, &V::chatModeEnabledChanged);
    forward(prefs, &DictationPreferences::useWebSocketChanged, &V::useWebSocketChanged);
    forward(prefs, &DictationPreferences::visualizationVolatilityChanged, &V::visualizationVolatilityChanged);
    forward(prefs, &DictationPreferences::visualizationDampingChanged, &V::visualizationDampingChanged);

    DictationSession *session = m_session.get();
    forward(session, &DictationSession::userEmailChanged, &V::userEmailChanged);
    forward(session, &DictationSession::accessibilityGrantedChanged, &V::accessibilityGrantedChanged);
    forward(session, &DictationSession::contactsPermissionGrantedChanged, &V::contactsPermissionGrantedChanged);
    forward(session, &DictationSession::contactsChanged, &V::contactsChanged);
    forward(session, &DictationSession::selectedContactChanged, &V::selectedContactChanged);
    forward(session, &DictationSession::showContactsWindowChanged, &V::showContactsWindowChanged);
    forward(session, &DictationSession::showChatSidebarChanged, &V::showChatSidebarChanged);
    forward(session, &DictationSession::conversationHistoryChanged, &V::conversationHistoryChanged);
}

void ContentViewModel::adoptRuntimeConfigOnMain()
{
    QMetaObject::invokeMethod(
        this,
        [self = QPointer<ContentViewModel>(this)] {
            if (self)
                self->m_preferences->adoptRemoteSelectedModel();
        },
        Qt::QueuedConnection);
}

QStringList ContentViewModel::unwiredRoles() const
{
    QStringList unset = m_owned->unwiredRoles;
    auto listen = [this, &unset](auto signal, const char *name) {
        if (!isSignalConnected(QMetaMethod::fromSignal(signal)))
            unset << QString::fromLatin1(name);
    };
    listen(&ContentViewModel::transcriptionCompleted, "transcriptionCompleted");
    listen(&ContentViewModel::partialTranscript, "partialTranscript");
    listen(&ContentViewModel::captureIdle, "captureIdle");
    return unset;
}

QString ContentViewModel::takesDirectory()
{
    return takes::takesDirectory();
}

// ---------------------------------------------------------------------------
// published state

float ContentViewModel::audioLevel() const
{
    return m_status->audioLevel();
}
bool ContentViewModel::isRecording() const
{
    return m_status->isRecording();
}
bool ContentViewModel::isTranscribing() const
{
    return m_status->isTranscribing();
}
QString ContentViewModel::transcriptionText() const
{
    return m_status->transcriptionText();
}
bool ContentViewModel::isActiveRecordingMode() const
{
    return m_status->isActiveRecordingMode();
}
bool ContentViewModel::hasFunctionCalls() const
{
    return m_status->hasFunctionCalls();
}
QString ContentViewModel::permissionStatusMessage() const
{
    return m_feedback->statusLine();
}
bool ContentViewModel::showToast() const
{
    return m_feedback->showToast();
}
QString ContentViewModel::toastMessage() const
{
    return m_feedback->toastMessage();
}
QString ContentViewModel::executedCommandIcon() const
{
    return m_feedback->executedCommandIcon();
}
QString ContentViewModel::executedCommandImage() const
{
    return m_feedback->executedCommandImage();
}
QString ContentViewModel::pendingWebCommandInput() const
{
    return m_feedback->pendingWebCommandInput();
}
QString ContentViewModel::selectedLanguage() const
{
    return m_preferences->selectedLanguage();
}
bool ContentViewModel::keepFillerWords() const
{
    return m_preferences->keepFillerWords();
}
QStringList ContentViewModel::dictationLanguages() const
{
    return m_preferences->dictationLanguages();
}
QString ContentViewModel::selectedModel() const
{
    return m_preferences->selectedModel();
}
QString ContentViewModel::customPrompt() const
{
    return m_preferences->customPrompt();
}
bool ContentViewModel::isPremiumUser() const
{
    return m_preferences->isPremiumUser();
}
bool ContentViewModel::realTimePreviewEnabled() const
{
    return m_preferences->realTimePreviewEnabled();
}
bool ContentViewModel::privacyModeEnabled() const
{
    return m_preferences->privacyModeEnabled();
}
bool ContentViewModel::translationEnabled() const
{
    return m_preferences->translationEnabled();
}
QString ContentViewModel::selectedTranslationLanguage() const
{
    return m_preferences->selectedTranslationLanguage();
}
bool ContentViewModel::autoStartEnabled() const
{
    return m_preferences->autoStartEnabled();
}
bool ContentViewModel::stackOverlappingRecordings() const
{
    return m_preferences->stackOverlappingRecordings();
}
bool ContentViewModel::enableFunctions() const
{
    return m_preferences->enableFunctions();
}
bool ContentViewModel::chatModeEnabled() const
{
    return m_preferences->chatModeEnabled();
}
bool ContentViewModel::useWebSocket() const
{
    return m_preferences->useWebSocket();
}
double ContentViewModel::visualizationVolatility() const
{
    return m_preferences->visualizationVolatility();
}
double ContentViewModel::visualizationDamping() const
{
    return m_preferences->visualizationDamping();
}
QString ContentViewModel::userEmail() const
{
    return m_session->userEmail();
}
bool ContentViewModel::accessibilityGranted() const
{
    return m_session->accessibilityGranted();
}
bool ContentViewModel::contactsPermissionGranted() const
{
    return m_session->contactsPermissionGranted();
}
bool ContentViewModel::showContactsWindow() const
{
    return m_session->showContactsWindow();
}
bool ContentViewModel::showChatSidebar() const
{
    return m_session->showChatSidebar();
}
QList<ContactInfo> ContentViewModel::contacts() const
{
    return m_session->contacts();
}
std::optional<ContactInfo> ContentViewModel::selectedContact() const
{
    return m_session->selectedContact();
}
QList<ChatMessage> ContentViewModel::conversationHistory() const
{
    return m_session->conversationHistory();
}
ToastType ContentViewModel::toastType() const
{
    return m_feedback->toastType;
}
std::optional<QColor> ContentViewModel::executedCommandColor() const
{
    return m_feedback->executedCommandColor;
}
const std::optional<VoiceCommand> &ContentViewModel::pendingWebCommand() const
{
    return m_feedback->pendingWebCommand;
}

// ---------------------------------------------------------------------------
// the user's choices

DictationPreferences &ContentViewModel::preferences()
{
    return *m_preferences;
}
const DictationPreferences &ContentViewModel::preferences() const
{
    return *m_preferences;
}

void ContentViewModel::setLaunchAtLogin(bool on)
{
    m_preferences->applyLaunchAtLogin(on);
    savePreferences();
}

void ContentViewModel::savePreferences()
{
    {
        UserDefaults::Batch batch(*m_s.defaults);
        m_preferences->writePreferences();
        m_session->writeConnection();
    }
    m_s.defaults->synchronize();
}

// ---------------------------------------------------------------------------
// the take

void ContentViewModel::startRecording()
{
    if (m_session->awaitingAccount()) {
        if (m_waitingStart)
            return;
        verboseLog(QStringLiteral("[ContentViewModel] The take starts once the saved account is read"));
        m_waitingStart = WaitingStart{};
        QPointer<ContentViewModel> self(this);
        m_session->whenAccountKnown([self] {
            if (self)
                self->startWaitingTake();
        });
        return;
    }
    m_lifecycle->startRecording();
}
void ContentViewModel::startWaitingTake()
{
    if (!m_waitingStart)
        return; // cancelled meanwhile
    const WaitingStart waiting = *std::exchange(m_waitingStart, std::nullopt);
    m_lifecycle->startRecording();
    if (!waiting.stop)
        return;
    if (waiting.transcribeAtOnce)
        m_lifecycle->stopRecordingAndTranscribe();
    else
        m_lifecycle->stopRecording(waiting.keyReleasedAt);
}
void ContentViewModel::stopRecording(std::optional<double> keyReleasedAt)
{
    if (m_waitingStart) {
        m_waitingStart->stop = true;
        m_waitingStart->keyReleasedAt = keyReleasedAt;
        return;
    }
    m_lifecycle->stopRecording(keyReleasedAt);
}
void ContentViewModel::recordingTailFinished(const QString &reason)
{
    m_lifecycle->recordingTailFinished(reason);
}
void ContentViewModel::stopRecordingAndTranscribe()
{
    if (m_waitingStart) {
        m_waitingStart->stop = true;
        m_waitingStart->transcribeAtOnce = true;
        return;
    }
    m_lifecycle->stopRecordingAndTranscribe();
}
void ContentViewModel::cancelRecording()
{
    if (m_waitingStart) {
        verboseLog(QStringLiteral("[ContentViewModel] The take waiting for the saved account is cancelled"));
        m_waitingStart.reset();
        return;
    }
    m_lifecycle->cancelRecording();
}
bool ContentViewModel::keepAwaitedTakeOnQuit()
{
    return m_lifecycle->keepAwaitedTakeOnQuit();
}
void ContentViewModel::releaseCapture()
{
    m_lifecycle->releaseCapture();
}
void ContentViewModel::prepareTake(RecordingMode mode, bool voiceToChat)
{
    const bool changed = m_take.currentRecordingMode != mode;
    m_take.currentRecordingMode = mode;
    m_take.isVoiceToChat = voiceToChat;
    if (changed)
        Q_EMIT takeModeChanged();
}
void ContentViewModel::translateNextTake(const std::optional<TakeTranslation> &translation)
{
    if (m_take.activeTranslation == translation)
        return;
    m_take.activeTranslation = translation;
    Q_EMIT takeModeChanged();
}
void ContentViewModel::queuePaste(const QueuedPaste &paste)
{
    m_take.queuedPasteResults.append(paste);
}
QList<QueuedPaste> ContentViewModel::takeQueuedPastes()
{
    return std::exchange(m_take.queuedPasteResults, {});
}
void ContentViewModel::prewarmAudioEngine()
{
    m_s.roles.microphoneSetup->prewarmAudioEngine();
}
void ContentViewModel::showMicrophoneStatus(const QString &message)
{
    m_feedback->setStatusLine(message);
}
void ContentViewModel::beginActiveRecording(const QString &id, const QString &title,
                                            const std::optional<QString> &quality)
{
    m_lifecycle->beginActiveRecording(id, title, quality);
}
void ContentViewModel::stopActiveRecordingForUpload()
{
    m_lifecycle->stopActiveRecordingForUpload();
}
void ContentViewModel::clearActiveRecordingMode()
{
    m_lifecycle->clearActiveRecordingMode();
}
void ContentViewModel::endActiveRecordingUpload()
{
    m_lifecycle->endActiveRecordingUpload();
}
bool ContentViewModel::hasTailFallback() const
{
    return m_lifecycle->hasTailFallback();
}
bool ContentViewModel::hasStartWatch() const
{
    return m_lifecycle->hasStartWatch();
}
bool ContentViewModel::hasDelayedCaptureStart() const
{
    return m_lifecycle->hasDelayedCaptureStart();
}

// ---------------------------------------------------------------------------
// the awaited text

void ContentViewModel::startPendingRequest(const QString &fileURL, PendingRequestMode mode, const QString &transport,
                                           std::optional<double> responseTimeoutMs, double durationSeconds,
                                           const std::optional<TakeTranslation> &translation)
{
    m_pending->startPendingRequest(fileURL, mode, transport, responseTimeoutMs, durationSeconds, translation);
}
void ContentViewModel::finishPendingRequest(bool removeFile, const std::optional<PendingNetworkRequest> &request)
{
    m_pending->finishPendingRequest(removeFile, request);
}
void ContentViewModel::retryViaHTTP(const QString &trigger)
{
    m_pending->retryViaHTTP(trigger);
}
bool ContentViewModel::hasTimeoutTask() const
{
    return m_pending->hasTimeoutTask();
}
bool ContentViewModel::hasHedgeTask() const
{
    return m_pending->hasHedgeTask();
}
bool ContentViewModel::hasWatchdogTask() const
{
    return m_pending->hasWatchdogTask();
}
bool ContentViewModel::finishChatTake(const PendingNetworkRequest &request, const ChatTakeOutcome &outcome)
{
    return m_chatAnswers->finish(request, outcome);
}

void ContentViewModel::beginTypedChat(const QString &text)
{
    m_chatAnswers->beginTypedChat(text);
}

void ContentViewModel::finishTypedChat(const ChatTakeOutcome &outcome)
{
    m_chatAnswers->finishTypedChat(outcome);
}

void ContentViewModel::trackChatUpload(const QUuid &id, std::shared_ptr<HTTPCall> call)
{
    m_pending->trackUpload(id, false, std::move(call));
}

void ContentViewModel::showFunctionCallToasts(const QList<FunctionCall> &calls)
{
    m_chatAnswers->showFunctionCallToasts(calls);
}

void ContentViewModel::appendToConversation(const QString &role, const QString &content)
{
    m_session->appendToConversation(role, content);
}

bool ContentViewModel::hasHTTPTask(const QUuid &id) const
{
    return m_pending->hasHTTPTask(id);
}
bool ContentViewModel::hasHedgeHTTPTask(const QUuid &id) const
{
    return m_pending->hasHedgeHTTPTask(id);
}

// ---------------------------------------------------------------------------
// telemetry

void ContentViewModel::sendClientEvent(const QString &event, const QString &step, const QString &status,
                                       const std::optional<PendingNetworkRequest> &request,
                                       const std::optional<QString> &transport, std::optional<double> durationMs,
                                       const std::optional<QString> &errorMessage, const QVariantMap &metadata)
{
    m_telemetry->sendClientEvent(event, step, status, request, transport, durationMs, errorMessage, metadata);
}

void ContentViewModel::recordPasteTriggered(const std::optional<QString> &targetApp, int textLength,
                                            const QString &method, bool autoSubmitted, const QVariantMap &extra)
{
    m_telemetry->recordPasteTriggered(targetApp, textLength, method, autoSubmitted, extra);
}

// ---------------------------------------------------------------------------
// feedback

void ContentViewModel::showToastMessage(const QString &message, ToastType type, double longestSeconds)
{
    m_feedback->showToastMessage(message, type, longestSeconds);
}
void ContentViewModel::presentToast(const QString &message, ToastType type, double seconds)
{
    m_feedback->presentToast(message, type, seconds);
}
void ContentViewModel::dismissToast()
{
    m_feedback->dismissToast();
}
void ContentViewModel::requestUpgradeWindow(const QString &message, const QString &upgradeURL,
                                            std::optional<qint64> usage, std::optional<qint64> limit)
{
    m_feedback->requestUpgradeWindow(message, upgradeURL, usage, limit);
}
void ContentViewModel::flashExecutedCommand(const std::optional<QString> &icon, const std::optional<QColor> &color,
                                            const std::optional<QString> &image, double seconds)
{
    m_feedback->flashExecutedCommand(icon, color, image, seconds);
}
void ContentViewModel::presentPendingWebCommand(const VoiceCommand &command)
{
    m_feedback->presentPendingWebCommand(command);
}
void ContentViewModel::dismissPendingWebCommand()
{
    m_feedback->dismissPendingWebCommand();
}
void ContentViewModel::setPendingWebCommandInput(const QString &value)
{
    m_feedback->setPendingWebCommandInput(value);
}
void ContentViewModel::submitPendingWebCommand()
{
    m_feedback->submitPendingWebCommand();
}

// ---------------------------------------------------------------------------
// the account

bool ContentViewModel::isSignedIn()
{
    return m_session->isSignedIn();
}
void ContentViewModel::setUserEmail(const QString &value)
{
    m_session->setUserEmail(value);
}
void ContentViewModel::autoLogin()
{
    m_session->autoLogin();
}
void ContentViewModel::restoreConnectionState(const QString &email)
{
    m_session->restoreConnectionState(email);
}

void ContentViewModel::invalidateSession(const QString &reason, bool clearDictionary, bool invalidateStoredSession)
{
    verboseLog(QStringLiteral("[ContentViewModel] Invalidating session: %1").arg(reason));
    m_lifecycle->cancelStartWatch();
    // Answers still on their way must not be pasted into the next session.
    m_pending->abandonAll();
    m_take.queuedPasteResults.clear();
    m_take.lastPasteTelemetryContext.reset();
    m_take.recentSuccessfulResponseLatenciesMs.clear();
    m_take.recentBaselineLatenciesMs.clear();
    m_take.isVoiceToChat = false;
    m_session->signOut(reason, clearDictionary, invalidateStoredSession);
}

void ContentViewModel::updateWebSocketConnection(bool forceReconnect)
{
    m_session->updateWebSocketConnection(forceReconnect);
}
void ContentViewModel::refreshAccessibilityStatus()
{
    m_session->refreshAccessibilityStatus();
}
void ContentViewModel::checkContactsPermission()
{
    m_session->checkContactsPermission();
}
void ContentViewModel::setContacts(const QList<ContactInfo> &value)
{
    m_session->setContacts(value);
}
void ContentViewModel::recordFunctionCall(const FunctionCall &call)
{
    m_take.functionCalls.append(call);
    m_status->setHasFunctionCalls(true);
}
void ContentViewModel::setSelectedContact(const std::optional<ContactInfo> &value)
{
    m_session->setSelectedContact(value);
}
void ContentViewModel::setShowContactsWindow(bool value)
{
    m_session->setShowContactsWindow(value);
}
void ContentViewModel::setShowChatSidebar(bool value)
{
    m_session->setShowChatSidebar(value);
}
void ContentViewModel::setConversationHistory(const QList<ChatMessage> &value)
{
    m_session->setConversationHistory(value);
}
void ContentViewModel::clearConversation()
{
    m_session->clearConversation();
}

// ---------------------------------------------------------------------------
// what a take sends

std::optional<TakeTranslation> ContentViewModel::effectiveTranslation() const
{
    return m_preferences->effectiveTranslation(m_take.activeTranslation);
}

#include "moc_ContentViewModel.cpp"
