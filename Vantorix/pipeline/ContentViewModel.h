#pragma once
// The one dictation view model: the published state of takes, the pending
// request of a take whose text is awaited (adaptive time-out, hedged second
// attempt, HTTP retry, watchdog), the socket's answers, the HTTP attempts,
// client telemetry, the cancel flow and the feedback shown to the user.
//
// Everything runs on the main thread. Delays come from the injected
// Scheduler and time from the injected Clock, so tests drive them by hand.

#include "DictationResponseGate.h"
#include "DictationSocket.h"
#include "DictionaryPayload.h"
#include "HTTPTranscriptionAnswer.h"
#include "LoginItem.h"
#include "PendingRequest.h"
#include "TakeCapture.h"
#include "TranscriptionPrompt.h"

#include "api/SignInRecords.h"

#include "transcription/OpenRouterTranscription.h"
#include "transcription/TranscriptionModelCatalog.h"

#include "foundation/ChatMessage.h"
#include "foundation/ContactInfo.h"
#include "foundation/FunctionCall.h"
#include "foundation/RecordingMode.h"
#include "foundation/ToastType.h"
#include "insertion/core/PasteDestination.h"
#include "foundation/VoiceCommand.h"

#include "platform/Clock.h"

#include <QCoroTask>

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QNetworkRequest>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

class NotificationCenter;
class UserDefaults;
class ContactsProvider;

// One running HTTP upload; cancel() drops its answer.
class HTTPCall {
public:
    virtual ~HTTPCall() = default;
    virtual void cancel() = 0;
};

// Whether the intent router may be consulted for the current take; written at
// every take start, read from any thread.
bool orvelConsultableForTake();
void setOrvelConsultableForTake(bool value);

class ContentViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(float audioLevel READ audioLevel WRITE setAudioLevel NOTIFY audioLevelChanged)
    Q_PROPERTY(bool isRecording READ isRecording WRITE setIsRecording NOTIFY isRecordingChanged)
    Q_PROPERTY(QString permissionStatusMessage READ permissionStatusMessage WRITE setPermissionStatusMessage NOTIFY permissionStatusMessageChanged)
    Q_PROPERTY(QString transcriptionText READ transcriptionText WRITE setTranscriptionText NOTIFY transcriptionTextChanged)
    Q_PROPERTY(bool isTranscribing READ isTranscribing WRITE setIsTranscribing NOTIFY isTranscribingChanged)
    Q_PROPERTY(QString selectedLanguage READ selectedLanguage WRITE setSelectedLanguage NOTIFY selectedLanguageChanged)
    Q_PROPERTY(bool keepFillerWords READ keepFillerWords WRITE setKeepFillerWords NOTIFY keepFillerWordsChanged)
    Q_PROPERTY(QStringList dictationLanguages READ dictationLanguages WRITE setDictationLanguages NOTIFY dictationLanguagesChanged)
    Q_PROPERTY(QString selectedModel READ selectedModel WRITE setSelectedModel NOTIFY selectedModelChanged)
    Q_PROPERTY(QString customPrompt READ customPrompt WRITE setCustomPrompt NOTIFY customPromptChanged)
    Q_PROPERTY(bool isPremiumUser READ isPremiumUser WRITE setIsPremiumUser NOTIFY isPremiumUserChanged)
    Q_PROPERTY(bool realTimePreviewEnabled READ realTimePreviewEnabled WRITE setRealTimePreviewEnabled NOTIFY realTimePreviewEnabledChanged)
    Q_PROPERTY(bool privacyModeEnabled READ privacyModeEnabled WRITE setPrivacyModeEnabled NOTIFY privacyModeEnabledChanged)
    Q_PROPERTY(bool contactsPermissionGranted READ contactsPermissionGranted WRITE setContactsPermissionGranted NOTIFY contactsPermissionGrantedChanged)
    Q_PROPERTY(bool translationEnabled READ translationEnabled WRITE setTranslationEnabled NOTIFY translationEnabledChanged)
    Q_PROPERTY(QString selectedTranslationLanguage READ selectedTranslationLanguage WRITE setSelectedTranslationLanguage NOTIFY selectedTranslationLanguageChanged)
    Q_PROPERTY(bool autoStartEnabled READ autoStartEnabled WRITE setAutoStartEnabled NOTIFY autoStartEnabledChanged)
    Q_PROPERTY(bool stackOverlappingRecordings READ stackOverlappingRecordings WRITE setStackOverlappingRecordings NOTIFY stackOverlappingRecordingsChanged)
    Q_PROPERTY(bool hasFunctionCalls READ hasFunctionCalls WRITE setHasFunctionCalls NOTIFY hasFunctionCallsChanged)
    Q_PROPERTY(bool enableFunctions READ enableFunctions WRITE setEnableFunctions NOTIFY enableFunctionsChanged)
    Q_PROPERTY(bool chatModeEnabled READ chatModeEnabled WRITE setChatModeEnabled NOTIFY chatModeEnabledChanged)
    Q_PROPERTY(bool isActiveRecordingMode READ isActiveRecordingMode WRITE setIsActiveRecordingMode NOTIFY isActiveRecordingModeChanged)
    Q_PROPERTY(bool showToast READ showToast WRITE setShowToast NOTIFY showToastChanged)
    Q_PROPERTY(QString toastMessage READ toastMessage WRITE setToastMessage NOTIFY toastMessageChanged)
    Q_PROPERTY(QString userEmail READ userEmail WRITE setUserEmail NOTIFY userEmailChanged)
    Q_PROPERTY(bool showContactsWindow READ showContactsWindow WRITE setShowContactsWindow NOTIFY showContactsWindowChanged)
    Q_PROPERTY(bool showChatSidebar READ showChatSidebar WRITE setShowChatSidebar NOTIFY showChatSidebarChanged)
    Q_PROPERTY(bool accessibilityGranted READ accessibilityGranted WRITE setAccessibilityGranted NOTIFY accessibilityGrantedChanged)
    Q_PROPERTY(QString executedCommandIcon READ executedCommandIcon WRITE setExecutedCommandIcon NOTIFY executedCommandIconChanged)
    Q_PROPERTY(QString executedCommandImage READ executedCommandImage WRITE setExecutedCommandImage NOTIFY executedCommandImageChanged)
    Q_PROPERTY(QString pendingWebCommandInput READ pendingWebCommandInput WRITE setPendingWebCommandInput NOTIFY pendingWebCommandInputChanged)
    Q_PROPERTY(double visualizationVolatility READ visualizationVolatility WRITE setVisualizationVolatility NOTIFY visualizationVolatilityChanged)
    Q_PROPERTY(double visualizationDamping READ visualizationDamping WRITE setVisualizationDamping NOTIFY visualizationDampingChanged)
    Q_PROPERTY(bool useWebSocket READ useWebSocket WRITE setUseWebSocket NOTIFY useWebSocketChanged)
public:
    using PendingNetworkRequest = ::PendingNetworkRequest;
    using PasteTelemetryContext = ::PasteTelemetryContext;
    using HTTPCompletion = std::function<void(const HTTPAnswerInput &)>;
    struct TranscriptOutcome {
        bool succeeded = false;
        QString message;
    };

    // Collaborators; anything left empty takes the application's shared one.
    struct Services {
        UserDefaults *defaults = nullptr;
        Clock *clock = nullptr;
        Scheduler *scheduler = nullptr;
        NotificationCenter *notifications = nullptr;
        DictationSocket *socket = nullptr;
        LoginItemService *loginItems = nullptr;
        ContactsProvider *contacts = nullptr;
        std::function<void(const QVariantMap &)> sendTelemetry;
        std::function<QString()> deviceID;
        std::function<std::optional<QString>()> accessToken;
        std::function<QString()> defaultChatModel;
        std::function<QString()> agentASREngine;
        // Throws when no request can be made (not signed in, bad address).
        std::function<QNetworkRequest(const QString &path, const QString &method)> authorizedRequest;
        // Starts an upload; the completion runs on the main thread.
        std::function<std::shared_ptr<HTTPCall>(const QNetworkRequest &, const QByteArray &, HTTPCompletion)> post;
        // Keeps a failed take for re-delivery; true when the store took it.
        std::function<bool(const QString &file, const QString &reason, double seconds,
                           const std::optional<TakeTranslation> &translation)> keepUnsent;
        std::function<QList<DictionaryEntry>()> voiceCommandEntries;
        std::function<QString()> frontmostApplicationName;
        // The take's microphone side; none: the audio input's (created on first use).
        TakeCapture *capture = nullptr;
        // One OpenRouter transcription with its retries (none: the
        // transcription service's, over the shared network manager). The
        // cancel flow cancels it through the given cancellation.
        std::function<QCoro::Task<QString>(QByteArray audio, QString model, QString language,
                                           std::function<void(int)> onRetry,
                                           std::shared_ptr<OpenRouterTranscription::Cancellation> cancellation)>
            openRouterTranscribe;
        // Fetch the model catalogue at start (tests turn it off).
        bool fetchModelCatalog = true;
        // Registers this device again with the stored token; the renewed
        // session, or none on any failure (none: the REST client's).
        std::function<QCoro::Task<std::optional<VantorixConnectSession>>()> reconnectDevice;
        // Asks the unsent store for an immediate re-send (none: the shared store's).
        std::function<void()> retryUnsent;
        // Monotonic seconds for the trailing-speech tracker.
        std::function<double()> uptime;
        // The transfer time-out of an HTTP attempt for a take of the given
        // seconds (none: 60 s plus a tenth of what the take has beyond 60 s).
        std::function<int(double recordedSeconds)> httpTransferTimeoutMs;
    };

    // What the insertion side knows about the focus when a take starts.
    // A finished take's text that waits for the capture to end, with the
    // field it was meant for.
    struct QueuedPaste {
        QString text;
        std::optional<PasteDestination> destination;
    };

    struct FocusSnapshot {
        std::optional<QVariantMap> fieldInfo;
        bool textInputFocused = false;
    };

    explicit ContentViewModel(QObject *parent = nullptr);
    explicit ContentViewModel(Services services, QObject *parent = nullptr);
    ~ContentViewModel() override;

    float audioLevel() const { return m_audioLevel; }
    bool isRecording() const { return m_isRecording; }
    QString permissionStatusMessage() const { return m_permissionStatusMessage; }
    QString transcriptionText() const { return m_transcriptionText; }
    bool isTranscribing() const { return m_isTranscribing; }
    QString selectedLanguage() const { return m_selectedLanguage; }
    bool keepFillerWords() const { return m_keepFillerWords; }
    QStringList dictationLanguages() const { return m_dictationLanguages; }
    QString selectedModel() const { return m_selectedModel; }
    QString customPrompt() const { return m_customPrompt; }
    bool isPremiumUser() const { return m_isPremiumUser; }
    bool realTimePreviewEnabled() const { return m_realTimePreviewEnabled; }
    bool privacyModeEnabled() const { return m_privacyModeEnabled; }
    bool contactsPermissionGranted() const { return m_contactsPermissionGranted; }
    bool translationEnabled() const { return m_translationEnabled; }
    QString selectedTranslationLanguage() const { return m_selectedTranslationLanguage; }
    bool autoStartEnabled() const { return m_autoStartEnabled; }
    bool stackOverlappingRecordings() const { return m_stackOverlappingRecordings; }
    bool hasFunctionCalls() const { return m_hasFunctionCalls; }
    bool enableFunctions() const { return m_enableFunctions; }
    bool chatModeEnabled() const { return m_chatModeEnabled; }
    bool isActiveRecordingMode() const { return m_isActiveRecordingMode; }
    bool showToast() const { return m_showToast; }
    QString toastMessage() const { return m_toastMessage; }
    QString userEmail() const { return m_userEmail; }
    bool accessibilityGranted() const { return m_accessibilityGranted; }
    QString executedCommandIcon() const { return m_executedCommandIcon; }
    QString executedCommandImage() const { return m_executedCommandImage; }
    QString pendingWebCommandInput() const { return m_pendingWebCommandInput; }
    bool useWebSocket() const { return m_useWebSocket; }
    bool showContactsWindow() const { return m_showContactsWindow; }
    bool showChatSidebar() const { return m_showChatSidebar; }
    double visualizationVolatility() const { return m_visualizationVolatility; }
    double visualizationDamping() const { return m_visualizationDamping; }
    QList<ContactInfo> contacts() const { return m_contacts; }
    std::optional<ContactInfo> selectedContact() const { return m_selectedContact; }
    QList<ChatMessage> conversationHistory() const { return m_conversationHistory; }

    void setAudioLevel(float value);
    void setIsRecording(bool value);
    void setPermissionStatusMessage(const QString &value);
    void setTranscriptionText(const QString &value);
    void setIsTranscribing(bool value);
    void setSelectedLanguage(const QString &value);
    void setKeepFillerWords(bool value);
    void setDictationLanguages(const QStringList &value);
    void setSelectedModel(const QString &value);
    void setCustomPrompt(const QString &value);
    void setIsPremiumUser(bool value);
    void setRealTimePreviewEnabled(bool value);
    void setPrivacyModeEnabled(bool value);
    void setContactsPermissionGranted(bool value);
    void setTranslationEnabled(bool value);
    void setSelectedTranslationLanguage(const QString &value);
    void setAutoStartEnabled(bool value);
    void setStackOverlappingRecordings(bool value);
    void setHasFunctionCalls(bool value);
    void setEnableFunctions(bool value);
    void setChatModeEnabled(bool value);
    void setIsActiveRecordingMode(bool value);
    void setShowToast(bool value);
    void setToastMessage(const QString &value);
    void setUserEmail(const QString &value);
    void setAccessibilityGranted(bool value);
    void setExecutedCommandIcon(const QString &value);
    void setExecutedCommandImage(const QString &value);
    void setPendingWebCommandInput(const QString &value);
    void setUseWebSocket(bool value);
    void setShowContactsWindow(bool value);
    void setShowChatSidebar(bool value);
    void setVisualizationVolatility(double value);
    void setVisualizationDamping(double value);
    void setContacts(const QList<ContactInfo> &value);
    void setSelectedContact(const std::optional<ContactInfo> &value);
    void setConversationHistory(const QList<ChatMessage> &value);
    // Starts a new conversation: the history is emptied.
    void clearConversation();

    // Translation targets: the dictation languages without "auto" and the
    // table's last three rows (70 rows, "en" to "hy").
    static const QList<LanguageRow> &translationLanguages() { return ::translationLanguages(); }
    // The folder of take files, created on first use.
    static QString takesDirectory();

    // ---- plain state -------------------------------------------------------
    RecordingMode currentRecordingMode = RecordingMode::Transcription;
    bool isVoiceToChat = false;
    bool shouldUploadRecording = false;
    bool isStartingRecording = false;
    std::optional<TakeTranslation> activeTranslation;
    std::optional<QString> directRecordingModel;
    std::optional<QVariantMap> takeField;
    std::optional<QString> recordingURL;
    QList<FunctionCall> functionCalls;
    std::optional<QColor> executedCommandColor;
    std::optional<VoiceCommand> pendingWebCommand;
    ToastType toastType = ToastType::Info;
    QList<QueuedPaste> queuedPasteResults;   // stacked takes; the insertion side drains them

    std::optional<PendingNetworkRequest> pendingNetworkRequest;
    DictationResponseGate responseGate;
    QList<double> recentSuccessfulResponseLatenciesMs;
    QList<double> recentBaselineLatenciesMs;
    std::optional<PasteTelemetryContext> lastPasteTelemetryContext;

    // ---- hooks the shell installs -----------------------------------------
    std::function<void(const QString &)> onTranscriptionComplete;
    std::function<void(const QString &)> onPartialTranscript;
    std::function<void()> onCaptureIdle;
    std::function<QString()> getDictionaryString;
    // An active recording's upload and the voice-chat upload, owned elsewhere.
    std::function<void(const QString &file, qint64 size)> uploadActiveRecording;
    std::function<void(const QString &file, const PendingNetworkRequest &)> sendVoiceChatOverHTTP;
    std::function<void(const QString &text, const QVariantMap &data)> activateRecordingMode;
    std::function<void()> showActiveRecordingStopped;
    std::function<void()> prewarmAudioEngine;
    std::function<void()> fetchContacts;
    // Take start collaborators (insertion, intent router, voice commands, cues).
    std::function<FocusSnapshot()> focusSnapshot;
    std::function<bool()> intentRoutingAvailable;
    std::function<void()> warmUpIntentRouter;
    std::function<void()> prewarmMenuActions;
    std::function<void()> loadVoiceCommandsIfNeeded;
    std::function<bool()> microphoneAuthorized;
    std::function<void()> checkPermissionAndSetup;
    std::function<void()> playStartCue;
    // The on-device engine of an HTTP take (none: the service transcribes).
    std::function<bool()> localASRReady;
    std::function<QCoro::Task<std::optional<QString>>(QString file)> localASRTranscribe;
    // The voice shortcut that opens a web page with the typed context.
    std::function<QCoro::Task<TranscriptOutcome>(VoiceCommand command, QString context)> openWebPage;
    std::function<bool()> accessibilityTrusted;
    // The names of the hooks above, and of the services without a default,
    // that nothing is connected to.
    QStringList unsetHooks() const;

    // ---- model catalogue ---------------------------------------------------
    TranscriptionModelCatalog &catalog() { return *m_catalog; }
    QList<TranscriptionModel> availableModels() const;

    // ---- derived -----------------------------------------------------------
    std::optional<TakeTranslation> effectiveTranslation() const;
    bool isSignedIn();

    // ---- preferences -------------------------------------------------------
    void loadPreferences();
    // Restores the saved account at start, moving a token or an account kept by
    // an earlier version into place; a saved e-mail without a usable token ends
    // the stored session.
    void autoLogin();
    void savePreferences();
    void dictationLanguagesDidSet();

    // ---- dictionary --------------------------------------------------------
    QList<DictionaryEntry> dictionaryPayload();
    QString dictionaryJSONString();
    QStringList dictionaryWords();
    QString transcriptionPrompt() const;

    // ---- pending request ---------------------------------------------------
    double responseTimeout(double durationSeconds) const;
    void takeSuccessfulLatency();
    void recordBaselineLatency(const QString &transport, double latencyMs, double durationSeconds);
    void startPendingRequest(const QString &fileURL, PendingRequestMode mode, const QString &transport,
                             std::optional<double> responseTimeoutMs, double durationSeconds,
                             const std::optional<TakeTranslation> &translation);
    void finishPendingRequest(bool removeFile, const std::optional<PendingNetworkRequest> &request = std::nullopt);
    void sendHedgeAttempt(const QUuid &id);
    void retryViaHTTP(const QString &trigger);
    void handleResponseTimeout(const QUuid &id);
    void syncTranscribingWatchdog();
    void scheduleTranscribingWatchdog(int attempt);
    void transcribingWatchdogFired(int attempt);
    void returnToIdle();
    bool hasTimeoutTask() const { return m_timeoutTimer != 0; }
    bool hasHedgeTask() const { return m_hedgeTimer != 0; }
    bool hasWatchdogTask() const { return m_watchdogTimer != 0; }

    // ---- telemetry ---------------------------------------------------------
    void sendClientEvent(const QString &event, const QString &step, const QString &status,
                         const std::optional<PendingNetworkRequest> &request = std::nullopt,
                         const std::optional<QString> &transport = std::nullopt,
                         std::optional<double> durationMs = std::nullopt,
                         const std::optional<QString> &errorMessage = std::nullopt,
                         const QVariantMap &metadata = {});
    void recordResponseReceived(int textLength, const std::optional<PendingNetworkRequest> &request = std::nullopt,
                                const std::optional<QString> &responder = std::nullopt);
    void handleRequestFailure(const QString &message, bool removeFile,
                              const std::optional<QString> &errorType = std::nullopt,
                              const std::optional<PendingNetworkRequest> &request = std::nullopt);
    void recordPasteTriggered(const std::optional<QString> &targetApp, int textLength, const QString &method,
                              bool autoSubmitted, const QVariantMap &extra = {});

    // ---- socket answers ----------------------------------------------------
    void bindWebSocketCallbacks();
    bool isPendingWebSocketRequest(const std::optional<QVariantMap> &data) const;
    void handleWebSocketTranscription(const QString &text, const std::optional<QVariantMap> &data);
    void handleWebSocketChatResponse(const QString &text, const std::optional<QVariantMap> &data);
    void handleWebSocketPartial(const QString &text, const std::optional<QVariantMap> &data);
    void handleSocketDropDuringCapture();
    void handleWebSocketError(const QString &message, const std::optional<QVariantMap> &data);
    // Connects the socket while signed in (in lite mode exactly when
    // "useAnonMode" is on), forcing a fresh connection when asked; otherwise
    // disconnects it.
    void updateWebSocketConnection(bool forceReconnect = false);
    // While connected to the web account, registers this device again in the
    // background; a renewed session updates the e-mail and reconnects the socket.
    void refreshDeviceConnection();

    // ---- take start and stop ----------------------------------------------
    void startRecording();
    void prepareEngineAndTakeFile();
    void sendWebSocketStart(const QString &deviceId, const QList<DictionaryEntry> &dictionary);
    void stopRecording(std::optional<double> keyReleasedAt);
    void recordingTailFinished(const QString &reason);
    bool hasTailFallback() const { return m_tailFallbackTimer != 0; }
    bool hasStartWatch() const { return m_startTimeoutTimer != 0; }
    // A take whose microphone opens after the input device has settled.
    bool hasDelayedCaptureStart() const { return m_captureStartTimer != 0; }
    // The microphone failed at take start: the take ends with an error toast.
    void failRecordingMic(const QString &message);
    std::optional<QString> originalInputDeviceId;

    // ---- take stop and HTTP -----------------------------------------------
    void stopRecordingAndTranscribe();
    void transcribeOverHTTP(const QString &fileURL, const std::optional<PendingNetworkRequest> &request,
                            const QString &responder);
    void handleHTTPTranscriptionResponse(const PendingNetworkRequest &request, const QString &responder,
                                         const HTTPAnswerInput &answer);
    bool handleAttemptFailure(const PendingNetworkRequest &request, const QString &responder, const QString &reason);
    void transcribeWithOpenRouter(const QString &fileURL, const QString &model);
    // Drops a running direct transcription's answer and stops its requests.
    void cancelDirectTranscription();
    bool hasHTTPTask(const QUuid &id) const { return m_pendingHTTPTasks.contains(id); }
    bool hasHedgeHTTPTask(const QUuid &id) const { return m_pendingHedgeTasks.contains(id); }

    // ---- cancel and release -----------------------------------------------
    void cancelRecording();
    // When the run ends: a dictation take still waiting for its text is kept
    // as an unsent recording with the reason "quit" (a chat request is not);
    // its running uploads stop and no late answer of it is used any more. True
    // when the store took the take. The caller goes on with cancelRecording().
    bool keepAwaitedTakeOnQuit();
    void releaseCapture();

    // ---- feedback ----------------------------------------------------------
    void showToastMessage(const QString &message, ToastType type, double longestSeconds);
    void presentToast(const QString &message, ToastType type, double seconds);
    void dismissToast();
    void requestUpgradeWindow(const QString &message, const QString &upgradeURL,
                              std::optional<qint64> usage = std::nullopt, std::optional<qint64> limit = std::nullopt);
    void flashExecutedCommand(const std::optional<QString> &icon, const std::optional<QColor> &color,
                              const std::optional<QString> &image, double seconds);
    void clearExecutedCommand();
    void presentPendingWebCommand(const VoiceCommand &command);
    void dismissPendingWebCommand();
    void submitPendingWebCommand();

    // ---- session, runtime configuration, active recording ------------------
    void restoreConnectionState(const QString &email);
    // Ends the view model's signed-in session: no pending answers pass, no
    // queued pastes remain, the conversation and the e-mail are forgotten and
    // the socket closes. With invalidateStoredSession the stored token and
    // session keys go too (and the dictionary with clearDictionary).
    void invalidateSession(const QString &reason, bool clearDictionary = false, bool invalidateStoredSession = false);
    void migrateLegacySessionToken(const QString &email);
    void adoptRemoteSelectedModel();
    // Any thread: adopts the stored model on the main thread.
    void adoptRuntimeConfigOnMain();
    void refreshAccessibilityStatus();
    void beginActiveRecording(const QString &id, const QString &title, const std::optional<QString> &quality);
    std::optional<QString> activeRecordingId;
    std::optional<QString> activeRecordingTitle;
    std::optional<QString> activeRecordingQuality;

    // ---- login item and contacts ------------------------------------------
    void syncLaunchAtLogin();
    void setLaunchAtLogin(bool on);
    void checkContactsPermission();

Q_SIGNALS:
    void pendingWebCommandChanged();
    void availableModelsChanged();
    void audioLevelChanged();
    void isRecordingChanged();
    void permissionStatusMessageChanged();
    void transcriptionTextChanged();
    void isTranscribingChanged();
    void selectedLanguageChanged();
    void keepFillerWordsChanged();
    void dictationLanguagesChanged();
    void selectedModelChanged();
    void customPromptChanged();
    void isPremiumUserChanged();
    void realTimePreviewEnabledChanged();
    void privacyModeEnabledChanged();
    void contactsPermissionGrantedChanged();
    void translationEnabledChanged();
    void selectedTranslationLanguageChanged();
    void autoStartEnabledChanged();
    void stackOverlappingRecordingsChanged();
    void hasFunctionCallsChanged();
    void enableFunctionsChanged();
    void chatModeEnabledChanged();
    void isActiveRecordingModeChanged();
    void showToastChanged();
    void toastMessageChanged();
    void userEmailChanged();
    void accessibilityGrantedChanged();
    void executedCommandIconChanged();
    void executedCommandImageChanged();
    void pendingWebCommandInputChanged();
    void useWebSocketChanged();
    void showContactsWindowChanged();
    void showChatSidebarChanged();
    void visualizationVolatilityChanged();
    void visualizationDampingChanged();
    void contactsChanged();
    void selectedContactChanged();
    void conversationHistoryChanged();

private:
    // Stores a published value and announces it when it changed.
    template <class T> void publish(T &field, const T &value, void (ContentViewModel::*changed)())
    {
        if (field == value)
            return;
        field = value;
        Q_EMIT (this->*changed)();
    }
    QDateTime now() const;
    double msSince(const QDateTime &t) const;
    void queueOnMain(std::function<void()> fn);
    void cancelTimer(Scheduler::TimerId &id);
    // Aborts every running upload and second attempt; their answers are dropped.
    void cancelHTTPTasks();
    void armResponseTimeout(const QUuid &id, double ms);
    void failAttemptEarly(const PendingNetworkRequest &request, const QString &responder, const QString &reason,
                          const QString &eventMessage, const std::function<void()> &effects, bool callCompletion);
    void endTakeWithoutText(const QString &status);
    // A take whose next step has no service connected: kept, with the reason shown.
    void endTakeNotAvailable(const QString &message, const std::optional<PendingNetworkRequest> &request);
    void callCompletion(const QString &text);
    QCoro::Task<> runTranscriptionAttempt(QNetworkRequest http, QString fileURL, PendingNetworkRequest request,
                                          QString responderName, bool isHedge);
    void startTranscriptionUpload(const QNetworkRequest &http, const QByteArray &body,
                                  const PendingNetworkRequest &request, const QString &responderName, bool isHedge);
    void failUnreadableTake(const PendingNetworkRequest &request, const QString &responderName,
                            const QString &description);

    Services m_s;
    UserDefaults *m_defaults = nullptr;
    DictionaryPayload m_dictionary;
    std::unique_ptr<DictationSocket> m_ownedSocket;

    Scheduler::TimerId m_timeoutTimer = 0;
    Scheduler::TimerId m_hedgeTimer = 0;
    Scheduler::TimerId m_watchdogTimer = 0;
    Scheduler::TimerId m_toastTimer = 0;
    Scheduler::TimerId m_commandIconTimer = 0;
    Scheduler::TimerId m_startTimeoutTimer = 0;
    Scheduler::TimerId m_tailFallbackTimer = 0;
    Scheduler::TimerId m_captureStartTimer = 0;
    void cancelDelayedCaptureStart();
    std::unique_ptr<TakeCapture> m_ownedCapture;
    // The take's start message waits for the socket's greeting while this is true.
    std::shared_ptr<bool> m_socketStartWanted;
    TakeCapture *capture();
    double uptime() const;
    void restoreOriginalInputDevice();
    QCoro::Task<> runLocalTranscription(QString file, std::optional<PendingNetworkRequest> request);
    QCoro::Task<> runWebCommand(VoiceCommand command, QString context);
    void showWebCommandOutcome(const VoiceCommand &command, const TranscriptOutcome &outcome);
    QCoro::Task<> runDeviceRefresh();
    // Every change of the socket to connected asks the unsent store for a retry.
    void socketConnectionChanged(bool connected);
    std::optional<bool> m_lastSocketConnected;
    void acceptLocalTranscript(const QString &text, const std::optional<PendingNetworkRequest> &request);
    QCoro::Task<> runDirectTranscription(QString fileURL, QString model, QString language,
                                         std::optional<QUuid> requestID, quint64 generation);
    void finishDirectTranscription(const QString &text, std::optional<QUuid> requestID, quint64 generation);
    void failDirectTranscription(const QString &message, std::optional<QUuid> requestID, quint64 generation);
    void showOpenRouterRetryStatus(int nextAttempt, std::optional<QUuid> requestID);
    std::function<void(int)> directRetryNotice(std::optional<QUuid> requestID);
    quint64 m_directGeneration = 0;
    std::shared_ptr<OpenRouterTranscription::Cancellation> m_directCancellation;
    TranscriptionModelCatalog *m_catalog = nullptr;
    QHash<QUuid, std::shared_ptr<HTTPCall>> m_pendingHTTPTasks;
    QHash<QUuid, std::shared_ptr<HTTPCall>> m_pendingHedgeTasks;

    float m_audioLevel = 0;
    bool m_isRecording = false;
    QString m_permissionStatusMessage = QStringLiteral("Ready to record");
    QString m_transcriptionText{};
    bool m_isTranscribing = false;
    QString m_selectedLanguage = QStringLiteral("auto");
    bool m_keepFillerWords = false;
    QStringList m_dictationLanguages{};
    QString m_selectedModel = QStringLiteral("microsoft/mai-transcribe-2");
    QString m_customPrompt{};
    bool m_isPremiumUser = false;
    bool m_realTimePreviewEnabled = false;
    bool m_privacyModeEnabled = true;
    bool m_contactsPermissionGranted = false;
    bool m_translationEnabled = false;
    QString m_selectedTranslationLanguage = QStringLiteral("en");
    bool m_autoStartEnabled = false;
    bool m_stackOverlappingRecordings = true;
    bool m_hasFunctionCalls = false;
    bool m_enableFunctions = true;
    bool m_chatModeEnabled = true;
    bool m_isActiveRecordingMode = false;
    bool m_showToast = false;
    QString m_toastMessage{};
    QString m_userEmail{};
    bool m_accessibilityGranted = false;
    QString m_executedCommandIcon{};
    QString m_executedCommandImage{};
    QString m_pendingWebCommandInput{};
    bool m_useWebSocket = true;
    bool m_showContactsWindow = false;
    bool m_showChatSidebar = false;
    double m_visualizationVolatility = 1.0;
    double m_visualizationDamping = 0.6;
    QList<ContactInfo> m_contacts;
    std::optional<ContactInfo> m_selectedContact;
    QList<ChatMessage> m_conversationHistory;
};
