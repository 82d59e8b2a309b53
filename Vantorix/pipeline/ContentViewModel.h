#pragma once
// The one dictation view model the rest of the program names. It is a facade:
// it owns the parts below, publishes their state as read-only properties and
// turns the program's intents (start a take, show a toast, choose a model …)
// into calls on the part that owns the concern.
//
//   TakeStatus            the take's published state (recording, transcribing, level, text)
//   DictationFeedback     status line, toasts, upgrade window, executed command, web command
//   ClientTelemetry       client events, answer latencies, the paste event
//   DictationPreferences  the user's dictation choices, the dictionary and prompt, login item
//   DictationSession      the account, the socket's connection, permissions, contacts, chat
//   PendingTranscription  the awaited take's request race: time-out, second attempt, retry,
//                         watchdog, running uploads
//   TranscriptionUploads  the HTTP, direct and on-device attempts that carry the file
//   TakeLifecycle         start, stop, trailing speech, transport choice, cancel, capture
//   SocketAnswers         the socket's answers for the pending take
//
// The take's plain state (TakeSession) is shared by the parts and readable on
// the facade through take(); outside the parts it changes only through intents
// (prepareTake, queuePaste …). The user's choices are the preferences part,
// which settings views reach through preferences(). What a take needs of other subsystems (the focused field, the
// permissions, the dictionary, the intent router …) comes in the constructor
// as small roles (DictationRoles); one not given is "not available". What a
// take tells the rest of the program leaves through the signals
// transcriptionCompleted, partialTranscript and captureIdle.
//
// Everything runs on the main thread. Delays come from the injected Scheduler
// and time from the injected Clock, so tests drive them by hand.

#include "pipeline/ChatTakeOutcome.h"
#include "pipeline/DictationRoles.h"
#include "pipeline/DictationSocket.h"
#include "pipeline/DictionaryPayload.h"
#include "pipeline/FocusSnapshot.h"
#include "pipeline/HTTPCall.h"
#include "pipeline/LoginItem.h"
#include "pipeline/PendingRequest.h"
#include "pipeline/QueuedPaste.h"
#include "pipeline/TakeCapture.h"
#include "pipeline/TakeOutcomes.h"
#include "pipeline/TakeSession.h"
#include "pipeline/TranscriptOutcome.h"
#include "pipeline/TranscriptionPrompt.h"

#include "api/SignInRecords.h"
#include "foundation/ChatMessage.h"
#include "foundation/ContactInfo.h"
#include "foundation/ToastType.h"
#include "foundation/VoiceCommand.h"
#include "transcription/OpenRouterTranscription.h"
#include "transcription/TranscriptionModelCatalog.h"

#include "platform/Clock.h"

#include <QCoroTask>

#include <QColor>
#include <QNetworkRequest>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

class AudioInput;
class ChatTakeAnswers;
class ClientTelemetry;
class ContactsProvider;
class DictationFeedback;
class DictationPreferences;
class DictationSession;
class NotificationCenter;
class PendingTranscription;
class QNetworkAccessManager;
class SocketAnswers;
class TakeLifecycle;
class TakeStatus;
class TranscriptionUploads;
class UserDefaults;

class ContentViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(float audioLevel READ audioLevel NOTIFY audioLevelChanged)
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY isRecordingChanged)
    Q_PROPERTY(QString permissionStatusMessage READ permissionStatusMessage NOTIFY permissionStatusMessageChanged)
    Q_PROPERTY(QString transcriptionText READ transcriptionText NOTIFY transcriptionTextChanged)
    Q_PROPERTY(bool isTranscribing READ isTranscribing NOTIFY isTranscribingChanged)
    Q_PROPERTY(QString selectedLanguage READ selectedLanguage NOTIFY selectedLanguageChanged)
    Q_PROPERTY(bool keepFillerWords READ keepFillerWords NOTIFY keepFillerWordsChanged)
    Q_PROPERTY(QStringList dictationLanguages READ dictationLanguages NOTIFY dictationLanguagesChanged)
    Q_PROPERTY(QString selectedModel READ selectedModel NOTIFY selectedModelChanged)
    Q_PROPERTY(QString customPrompt READ customPrompt NOTIFY customPromptChanged)
    Q_PROPERTY(bool isPremiumUser READ isPremiumUser NOTIFY isPremiumUserChanged)
    Q_PROPERTY(bool realTimePreviewEnabled READ realTimePreviewEnabled NOTIFY realTimePreviewEnabledChanged)
    Q_PROPERTY(bool privacyModeEnabled READ privacyModeEnabled NOTIFY privacyModeEnabledChanged)
    Q_PROPERTY(bool contactsPermissionGranted READ contactsPermissionGranted NOTIFY contactsPermissionGrantedChanged)
    Q_PROPERTY(bool translationEnabled READ translationEnabled NOTIFY translationEnabledChanged)
    Q_PROPERTY(
        QString selectedTranslationLanguage READ selectedTranslationLanguage NOTIFY selectedTranslationLanguageChanged)
    Q_PROPERTY(bool autoStartEnabled READ autoStartEnabled NOTIFY autoStartEnabledChanged)
    Q_PROPERTY(bool stackOverlappingRecordings READ stackOverlappingRecordings NOTIFY stackOverlappingRecordingsChanged)
    Q_PROPERTY(bool hasFunctionCalls READ hasFunctionCalls NOTIFY hasFunctionCallsChanged)
    Q_PROPERTY(bool enableFunctions READ enableFunctions NOTIFY enableFunctionsChanged)
    Q_PROPERTY(bool chatModeEnabled READ chatModeEnabled NOTIFY chatModeEnabledChanged)
    Q_PROPERTY(bool isActiveRecordingMode READ isActiveRecordingMode NOTIFY isActiveRecordingModeChanged)
    Q_PROPERTY(bool showToast READ showToast NOTIFY showToastChanged)
    Q_PROPERTY(QString toastMessage READ toastMessage NOTIFY toastMessageChanged)
    Q_PROPERTY(QString userEmail READ userEmail NOTIFY userEmailChanged)
    Q_PROPERTY(bool showContactsWindow READ showContactsWindow NOTIFY showContactsWindowChanged)
    Q_PROPERTY(bool showChatSidebar READ showChatSidebar NOTIFY showChatSidebarChanged)
    Q_PROPERTY(bool accessibilityGranted READ accessibilityGranted NOTIFY accessibilityGrantedChanged)
    Q_PROPERTY(QString executedCommandIcon READ executedCommandIcon NOTIFY executedCommandIconChanged)
    Q_PROPERTY(QString executedCommandImage READ executedCommandImage NOTIFY executedCommandImageChanged)
    Q_PROPERTY(QString pendingWebCommandInput READ pendingWebCommandInput NOTIFY pendingWebCommandInputChanged)
    Q_PROPERTY(double visualizationVolatility READ visualizationVolatility NOTIFY visualizationVolatilityChanged)
    Q_PROPERTY(double visualizationDamping READ visualizationDamping NOTIFY visualizationDampingChanged)
    Q_PROPERTY(bool useWebSocket READ useWebSocket NOTIFY useWebSocketChanged)
public:
    using PendingNetworkRequest = ::PendingNetworkRequest;
    using PasteTelemetryContext = ::PasteTelemetryContext;
    using HTTPCompletion = ::HTTPCompletion;
    using TranscriptOutcome = ::TranscriptOutcome;
    using FocusSnapshot = ::FocusSnapshot;
    using QueuedPaste = ::QueuedPaste;

    // Collaborators, installed by the program's wiring (Vantorix/app). One
    // left empty is not available: the settings, clock, timers and
    // notifications are private to this view model, the socket never
    // connects (takes go out as files), uploads go through a network of this
    // view model's own, nothing signs in, no microphone opens, no login item
    // or address book exists, and a take that needs one of these ends with
    // the reason shown.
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
        // Runs its continuation once accessToken() answers without waiting
        // (at once, or later on the context's thread while the launch reads
        // the keyring). None: the saved account is restored at once.
        std::function<void(QObject *context, std::function<void()> then)> whenTokenKnown;
        std::function<QString()> defaultChatModel;
        std::function<QString()> agentASREngine;
        // Puts agentASREngine back on "server" (none: it never leaves it).
        std::function<void()> useServerEngine;
        // Throws when no request can be made (not signed in, bad address).
        std::function<QNetworkRequest(const QString &path, const QString &method)> authorizedRequest;
        // Starts an upload; the completion runs on the main thread.
        HTTPPost post;
        // Opens the connection of the take's upload when the take starts, so
        // the upload after the release pays no handshake (none: not ahead).
        std::function<void(const QNetworkRequest &)> openUploadConnection;
        // Keeps a failed take for re-delivery; true when the store took it.
        std::function<bool(const QString &file, const QString &reason, double seconds,
                           const std::optional<TakeTranslation> &translation)>
            keepUnsent;
        std::function<QString()> frontmostApplicationName;
        // The network manager of the model catalogue's fetches (not owned);
        // none: the catalogue's own.
        QNetworkAccessManager *network = nullptr;
        // The take's microphone side; none: one over audioInput(), made on first use.
        TakeCapture *capture = nullptr;
        std::function<AudioInput *()> audioInput;
        // One OpenRouter transcription with its retries. The cancel flow
        // cancels it through the given cancellation.
        std::function<QCoro::Task<QString>(QByteArray audio, QString model, QString language,
                                           std::function<void(int)> onRetry,
                                           std::shared_ptr<OpenRouterTranscription::Cancellation> cancellation)>
            openRouterTranscribe;
        // Fetch the model catalogue at start (tests turn it off).
        bool fetchModelCatalog = true;
        // Registers this device again with the stored token; the renewed
        // session, or none on any failure.
        std::function<QCoro::Task<std::optional<VantorixConnectSession>>()> reconnectDevice;
        // Asks the unsent store for an immediate re-send.
        std::function<void()> retryUnsent;
        // Monotonic seconds for the trailing-speech tracker (none: the clock's).
        std::function<double()> uptime;
        // The transfer time-out of an HTTP attempt for a take of the given
        // seconds (none: 60 s plus a tenth of what the take has beyond 60 s).
        std::function<int(double recordedSeconds)> httpTransferTimeoutMs;
        // What the take needs of other subsystems; a role left empty is not
        // available (unwiredRoles() names it).
        DictationRoles roles;
    };

private:
public:
    explicit ContentViewModel(QObject *parent = nullptr);
    explicit ContentViewModel(Services services, QObject *parent = nullptr);
    ~ContentViewModel() override;

    // ---- published state ---------------------------------------------------
    float audioLevel() const;
    bool isRecording() const;
    bool isTranscribing() const;
    QString transcriptionText() const;
    bool isActiveRecordingMode() const;
    bool hasFunctionCalls() const;
    QString permissionStatusMessage() const;
    bool showToast() const;
    QString toastMessage() const;
    QString executedCommandIcon() const;
    QString executedCommandImage() const;
    QString pendingWebCommandInput() const;
    QString selectedLanguage() const;
    bool keepFillerWords() const;
    QStringList dictationLanguages() const;
    QString selectedModel() const;
    QString customPrompt() const;
    bool isPremiumUser() const;
    bool realTimePreviewEnabled() const;
    bool privacyModeEnabled() const;
    bool translationEnabled() const;
    QString selectedTranslationLanguage() const;
    bool autoStartEnabled() const;
    bool stackOverlappingRecordings() const;
    bool enableFunctions() const;
    bool chatModeEnabled() const;
    bool useWebSocket() const;
    double visualizationVolatility() const;
    double visualizationDamping() const;
    QString userEmail() const;
    bool accessibilityGranted() const;
    bool contactsPermissionGranted() const;
    bool showContactsWindow() const;
    bool showChatSidebar() const;
    QList<ContactInfo> contacts() const;
    std::optional<ContactInfo> selectedContact() const;
    QList<ChatMessage> conversationHistory() const;
    // The take's plain state (mode, file, pending request, gate, latencies …),
    // read-only here; the parts change it, other subsystems through the
    // intents below.
    const TakeSession &take() const { return m_take; }
    // The feedback part's plain state.
    ToastType toastType() const;
    std::optional<QColor> executedCommandColor() const;
    const std::optional<VoiceCommand> &pendingWebCommand() const;

    // ---- the user's choices ------------------------------------------------
    // The user's dictation choices, the dictionary, the prompt and the model
    // catalogue; settings views change them here and read the published
    // properties above.
    DictationPreferences &preferences();
    const DictationPreferences &preferences() const;
    // Registers or removes the login item, then stores the choices.
    void setLaunchAtLogin(bool on);
    // The choices and the account's connection into the settings, in one batch.
    void savePreferences();

    // ---- the take ----------------------------------------------------------
    // The next take's mode (dictation or chat) and whether it is voice chat.
    void prepareTake(RecordingMode mode, bool voiceToChat = false);
    // A translation for the next take only (the translation hot key).
    // Both tell takeModeChanged when they change the take's mode or its
    // translation (also while it records: a modifier pressed during a take).
    void translateNextTake(const std::optional<TakeTranslation> &translation);
    // A take asked for while the saved account is still being read (the
    // launch's keyring read) starts once it is known; a stop asked for
    // meanwhile follows that start, a cancel drops it.
    void startRecording();
    void stopRecording(std::optional<double> keyReleasedAt);
    void recordingTailFinished(const QString &reason);
    void stopRecordingAndTranscribe();
    void cancelRecording();
    // A take's start waits for the saved account (see startRecording()).
    bool isTakeStartWaiting() const { return m_waitingStart.has_value(); }
    // When the run ends: a dictation take still waiting for its text is kept
    // as an unsent recording with the reason "quit" (a chat request is not);
    // its running uploads stop and no late answer of it is used any more. True
    // when the store took the take. The caller goes on with cancelRecording().
    bool keepAwaitedTakeOnQuit();
    void releaseCapture();
    // Prepares the audio engine for the next take (the microphone setup role).
    void prewarmAudioEngine();
    // The microphone's status line ("Ready to record", "Microphone access restricted" …).
    void showMicrophoneStatus(const QString &message);
    void beginActiveRecording(const QString &id, const QString &title, const std::optional<QString> &quality);
    // The active recording's take ends and its file goes to the recording
    // modes' upload (the take's file, not a transcription).
    void stopActiveRecordingForUpload();
    // The active recording mode is off (no id, title or quality).
    void clearActiveRecordingMode();
    // The active recording's upload answered: the take is no longer transcribing.
    void endActiveRecordingUpload();
    bool hasTailFallback() const;
    bool hasStartWatch() const;
    // A take whose microphone opens after the input device has settled.
    bool hasDelayedCaptureStart() const;

    // Stacked takes' texts that wait until the capture is idle; the insertion
    // side queues them and takes them back to paste.
    void queuePaste(const QueuedPaste &paste);
    QList<QueuedPaste> takeQueuedPastes();

    // ---- the awaited text --------------------------------------------------
    void startPendingRequest(const QString &fileURL, PendingRequestMode mode, const QString &transport,
                             std::optional<double> responseTimeoutMs, double durationSeconds,
                             const std::optional<TakeTranslation> &translation);
    void finishPendingRequest(bool removeFile, const std::optional<PendingNetworkRequest> &request = std::nullopt);
    void retryViaHTTP(const QString &trigger);
    bool hasTimeoutTask() const;
    bool hasHedgeTask() const;
    bool hasWatchdogTask() const;
    bool hasHTTPTask(const QUuid &id) const;
    bool hasHedgeHTTPTask(const QUuid &id) const;

    // ---- telemetry ---------------------------------------------------------
    void sendClientEvent(const QString &event, const QString &step, const QString &status,
                         const std::optional<PendingNetworkRequest> &request = std::nullopt,
                         const std::optional<QString> &transport = std::nullopt,
                         std::optional<double> durationMs = std::nullopt,
                         const std::optional<QString> &errorMessage = std::nullopt, const QVariantMap &metadata = {});
    void recordPasteTriggered(const std::optional<QString> &targetApp, int textLength, const QString &method,
                              bool autoSubmitted, const QVariantMap &extra = {});

    // ---- feedback ----------------------------------------------------------
    void showToastMessage(const QString &message, ToastType type, double longestSeconds);
    void presentToast(const QString &message, ToastType type, double seconds);
    void dismissToast();
    void requestUpgradeWindow(const QString &message, const QString &upgradeURL,
                              std::optional<qint64> usage = std::nullopt, std::optional<qint64> limit = std::nullopt);
    void flashExecutedCommand(const std::optional<QString> &icon, const std::optional<QColor> &color,
                              const std::optional<QString> &image, double seconds);
    void presentPendingWebCommand(const VoiceCommand &command);
    void dismissPendingWebCommand();
    void setPendingWebCommandInput(const QString &value);
    void submitPendingWebCommand();

    // ---- the account -------------------------------------------------------
    bool isSignedIn();
    void setUserEmail(const QString &value);
    // Restores the saved account at start, moving a token or an account kept by
    // an earlier version into place; a saved e-mail without a usable token ends
    // the stored session.
    void autoLogin();
    void restoreConnectionState(const QString &email);
    // Ends the view model's signed-in session: no pending answers pass, no
    // queued pastes remain, the conversation and the e-mail are forgotten and
    // the socket closes. With invalidateStoredSession the stored token and
    // session keys go too (and the dictionary with clearDictionary).
    void invalidateSession(const QString &reason, bool clearDictionary = false, bool invalidateStoredSession = false);
    void updateWebSocketConnection(bool forceReconnect = false);
    void refreshAccessibilityStatus();
    void checkContactsPermission();
    void setContacts(const QList<ContactInfo> &value);
    // A function call the program starts itself (a contact's call): it joins
    // the take's function calls, which then count as present.
    void recordFunctionCall(const FunctionCall &call);
    void setSelectedContact(const std::optional<ContactInfo> &value);
    void setShowContactsWindow(bool value);
    void setShowChatSidebar(bool value);
    void setConversationHistory(const QList<ChatMessage> &value);
    // Starts a new conversation: the history is emptied.
    void clearConversation();
    // Adds one message to the conversation (the newest five stay).
    void appendToConversation(const QString &role, const QString &content);

    // ---- chat takes sent by the chat services -------------------------------
    // Ends a chat take whose "http" attempt is still open with its answer or
    // failure; false (nothing changes) when the attempt is closed.
    bool finishChatTake(const PendingNetworkRequest &request, const ChatTakeOutcome &outcome);
    // A typed chat message leaves, and its answer or failure arrives (never pasted).
    void beginTypedChat(const QString &text);
    void finishTypedChat(const ChatTakeOutcome &outcome);
    // The running upload of a chat take, cancelled with the take.
    void trackChatUpload(const QUuid &id, std::shared_ptr<HTTPCall> call);
    // Shows the toasts of a reply's completed function calls, one after the other.
    void showFunctionCallToasts(const QList<FunctionCall> &calls);

    // ---- what a take sends -------------------------------------------------
    // The next take's translation: the one asked for it, else the setting's.
    std::optional<TakeTranslation> effectiveTranslation() const;
    // The folder of take files, created on first use.
    static QString takesDirectory();

    // The settings this view model reads and writes.
    UserDefaults &settings() const { return *m_s.defaults; }

    // The roles this view model was not given, and the outcome signals
    // nothing listens to.
    QStringList unwiredRoles() const;

Q_SIGNALS:
    // The finished take's text (empty: the take ended without one); receivers
    // run at once, while the take's mode (isVoiceToChat …) still holds.
    void transcriptionCompleted(const QString &text);
    // The socket's running text of the take.
    void partialTranscript(const QString &text);
    // The capture is over and the microphone is free again (queued after the stop).
    void captureIdle();
    void pendingWebCommandChanged();
    // The take's mode (dictation or chat) or its own translation changed.
    void takeModeChanged();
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
    // Once per toast shown or ended, after showToast and toastMessage are set
    // (the toast cards follow it).
    void toastStateChanged();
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
    // Tests of views put the take state where they need it through this.
    friend class TakeStateDriver;
    struct OwnedFallbacks;
    static Services withFallbacks(Services services, OwnedFallbacks &owned);
    void publishParts();
    void adoptRuntimeConfigOnMain();
    void startWaitingTake();

    // A take's start that waits for the saved account, and the stop asked
    // for meanwhile (the key's release time, when a stop came with one).
    struct WaitingStart {
        bool stop = false;
        bool transcribeAtOnce = false;
        std::optional<double> keyReleasedAt;
    };
    std::optional<WaitingStart> m_waitingStart;

    // Unset collaborators become this view model's own.
    std::unique_ptr<OwnedFallbacks> m_owned;
    Services m_s;
    // Shared by the parts below, which are made after it.
    TakeSession m_take;
    TakeOutcomes m_outcomes;
    std::unique_ptr<DictationFeedback> m_feedback;
    std::unique_ptr<TakeStatus> m_status;
    std::unique_ptr<ClientTelemetry> m_telemetry;
    std::unique_ptr<DictationPreferences> m_preferences;
    std::unique_ptr<DictationSession> m_session;
    std::unique_ptr<PendingTranscription> m_pending;
    std::unique_ptr<TranscriptionUploads> m_uploads;
    std::unique_ptr<TakeLifecycle> m_lifecycle;
    std::unique_ptr<SocketAnswers> m_answers;
    std::unique_ptr<ChatTakeAnswers> m_chatAnswers;
};
