#include "pipeline/TakeLifecycle.h"

#include "pipeline/DictationFeedback.h"
#include "pipeline/HTTPTranscriptionAnswer.h"
#include "pipeline/TakeFileLocks.h"
#include "pipeline/TakeFiles.h"

#include "foundation/DetachedTask.h"
#include "foundation/FileLog.h"
#include "foundation/FoundationSettings.h"
#include "transcription/OpenRouterCustomModels.h"
#include "transcription/OpenRouterTranscription.h"
#include "transcription/TranscriptionSettings.h"

#include "platform/UserDefaults.h"
#include "platform/audio/AudioInput.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QScopeGuard>
#include <QUuid>

// Filled on the capture thread, emptied on the main thread; holding stays
// true at most until the field read at take start is over.
struct TakeLifecycle::HeldSocketAudio {
    struct Block {
        std::vector<float> samples;
        double sampleRate = 0;
    };
    QMutex lock;
    bool holding = true;
    std::vector<Block> blocks;
};

TakeLifecycle::TakeLifecycle(Scheduler &scheduler, Clock &clock, UserDefaults &defaults, DictationSocket &socket,
                             const DictationRoles &roles, const TakeOutcomes &outcomes, Sources sources, Parts parts,
                             QObject *parent)
    : QObject(parent), m_scheduler(scheduler), m_clock(clock), m_defaults(defaults), m_socket(socket), m_roles(roles),
      m_outcomes(outcomes), m_sources(std::move(sources)), m_p(parts)
{}

void TakeLifecycle::queueOnMain(std::function<void()> fn)
{
    QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
}

// ---------------------------------------------------------------------------
// take start

TakeCapture *TakeLifecycle::capture()
{
    if (m_sources.capture)
        return m_sources.capture;
    if (!m_ownedCapture) {
        AudioInput *input = m_sources.audioInput ? m_sources.audioInput() : nullptr;
        if (!input)
            return nullptr;
        m_ownedCapture = std::make_unique<AudioTakeCapture>(*input, m_defaults, m_clock);
        QPointer<TakeLifecycle> self(this);
        m_ownedCapture->onTailFinished = [self](const QString &reason) {
            if (self)
                self->recordingTailFinished(reason);
        };
        m_ownedCapture->onLevel = [self](float level) {
            if (self && self->m_p.status.isRecording())
                self->m_p.status.setAudioLevel(level);
        };
    }
    return m_ownedCapture.get();
}

void TakeLifecycle::restoreOriginalInputDevice()
{
    if (!m_p.take.originalInputDeviceId)
        return;
    const QString id = *m_p.take.originalInputDeviceId;
    m_p.take.originalInputDeviceId.reset();
    verboseLog(QStringLiteral("[TakeLifecycle] Restoring original input device %1").arg(id));
    if (TakeCapture *c = capture())
        c->restoreInputDevice(id);
}

void TakeLifecycle::startRecording()
{
    const FocusSnapshot focus = m_roles.focusedField->focusSnapshot();
    m_p.take.takeField = focus.fieldInfo;
    const bool transcription = m_p.take.currentRecordingMode == RecordingMode::Transcription;
    m_p.take.orvelConsultable = transcription && !focus.textInputFocused && m_roles.intentRouting->routingAvailable();
    const bool consultable = m_p.take.orvelConsultable;
    QStringList fieldParts;
    if (m_p.take.takeField)
        for (const char *key : {"role", "role_description", "label", "placeholder", "identifier"}) {
            const QVariant v = m_p.take.takeField->value(QString::fromLatin1(key));
            if (v.typeId() == QMetaType::QString)
                fieldParts << v.toString();
        }
    verboseLog(QStringLiteral("[TakeLifecycle] start app=%1 text_input_focused=%2 orvel_consultable=%3 field=%4")
                   .arg(m_sources.frontmostApplicationName())
                   .arg(focus.textInputFocused ? 1 : 0)
                   .arg(consultable ? 1 : 0)
                   .arg(m_p.take.takeField ? fieldParts.join(QStringLiteral(" | ")) : QStringLiteral("-")));
    if (consultable) {
        m_roles.intentRouting->warmUpIntentRouter();
        m_roles.intentRouting->prewarmMenuActions();
    }

    const bool directAllowed = m_defaults.boolValue(transcriptionsettings::kOpenRouterDirectEnabled.name)
        && transcription && !m_p.take.isVoiceToChat && !m_p.take.shouldUploadRecording
        && m_sources.agentASREngine() == QLatin1String("server");
    if (OpenRouterCustomModels::contains(m_p.preferences.selectedModel(), m_defaults) && !directAllowed) {
        m_p.feedback.showToastMessage(
            QStringLiteral("Custom OpenRouter models need your key enabled and Server (cloud) dictation "
                           "selected. Choose a built-in model for voice chat."),
            ToastType::Error, 6);
        return;
    }

    const bool anon = m_defaults.boolValue(foundationsettings::kUseAnonMode.name);
    if (!m_p.session.isSignedIn()) {
        m_p.feedback.setStatusLine(QStringLiteral("Please sign in to use transcription"));
        QPointer<TakeLifecycle> self(this);
        queueOnMain([self] {
            if (self)
                self->m_p.feedback.requestUpgradeWindow(
                    QStringLiteral("Please connect the Vantorix app on this computer to your web account to use "
                                   "transcription features."),
                    httpanswer::connectPageURL());
        });
        return;
    }
    const bool lite = anon && m_p.session.isSignedIn();
    if (lite != m_socket.isLiteMode())
        m_socket.setLiteMode(lite);
    m_roles.dictionary->loadVoiceCommandsIfNeeded();

    if (m_p.take.isStartingRecording) {
        verboseLog(QStringLiteral("[TakeLifecycle] Already starting a recording, skipping"));
        return;
    }
    m_p.take.isStartingRecording = true;

    if (m_p.preferences.stackOverlappingRecordings() && m_p.take.pendingNetworkRequest
        && m_p.take.pendingNetworkRequest->transport == responder::WebSocket
        && m_p.take.pendingNetworkRequest->retryCount == 0) {
        verboseLog(QStringLiteral(
                       "[TakeLifecycle] Stacking: bumping pending WS request %1 to HTTP before starting new recording")
                       .arg(m_p.take.pendingNetworkRequest->idText()));
        m_p.pending.retryViaHTTP(QStringLiteral("stacked_new_recording"));
    }

    const bool authorized = m_roles.permissions->microphoneAuthorized();
    if (!authorized) {
        verboseLog(QStringLiteral("[TakeLifecycle] ❌ Audio not authorized, calling checkPermissionAndSetup"));
        m_p.take.isStartingRecording = false;
        m_roles.microphoneSetup->checkPermissionAndSetup();
        return;
    }

    m_p.take.directRecordingModel.reset();
    if (directAllowed && !m_p.preferences.effectiveTranslation(m_p.take.activeTranslation))
        m_p.take.directRecordingModel = OpenRouterTranscription::modelID(m_p.preferences.selectedModel(), m_defaults);
    // A dictation take that the on-device engine the user picked can
    // transcribe is recorded to its file only: no audio leaves the machine
    // unless that engine gives no text.
    m_p.take.onDeviceTake = transcription && !m_p.take.isVoiceToChat && !m_p.take.shouldUploadRecording
        && !m_p.take.directRecordingModel && m_sources.agentASREngine() != QLatin1String("server")
        && !m_p.preferences.effectiveTranslation(m_p.take.activeTranslation) && m_roles.onDeviceRecognition->isReady();
    if (m_p.take.onDeviceTake)
        verboseLog(QStringLiteral("[TakeLifecycle] On-device engine %1 is ready: the take is not streamed")
                       .arg(m_sources.agentASREngine()));
    else if (transcription && m_sources.agentASREngine() != QLatin1String("server"))
        tellEngineNotReadyOnce();

    m_afterFieldRead = {};
    m_fieldReadPending = true;
    const quint64 generation = ++m_fieldReadGeneration;
    m_scheduler.schedule(kFieldReadWaitMs, this, [this, generation] { finishFieldRead(generation); });
    startDetached(readFieldAtStart(generation), QStringLiteral("[TakeLifecycle] field read at start"));

    m_p.status.setIsRecording(true);
    if (!m_p.take.directRecordingModel)
        m_p.uploads.openUploadConnection();
    m_roles.startCue->playStartCue();
    m_p.feedback.setStatusLine(QStringLiteral("Recording..."));
    m_p.status.setTranscriptionText(QString());

    TakeCapture *c = capture();
    if (c && c->isRunning())
        c->release();
    if (c) {
        if (const auto original = c->moveOffBluetooth()) {
            verboseLog(QStringLiteral(
                "[TakeLifecycle] BT is default input — switching to built-in mic BEFORE creating engine"));
            m_p.take.originalInputDeviceId = *original;
            // The microphone opens once the device has settled, unless the
            // take ends first (a cancel, a stop or another take).
            m_captureStartTimer.start(400, this, [this] { prepareEngineAndTakeFile(); });
            return;
        }
    }
    prepareEngineAndTakeFile();
}

void TakeLifecycle::tellEngineNotReadyOnce()
{
    // The chosen engine is not ready: the take goes to the service as before,
    // and the user hears why once per engine and reason.
    if (m_roles.onDeviceRecognition->isReady())
        return;
    const QString reason = m_roles.onDeviceRecognition->notReadyReason();
    if (reason.isEmpty() || m_toldNotReady.contains(reason))
        return;
    m_toldNotReady.insert(reason);
    verboseLog(QStringLiteral("[TakeLifecycle] %1").arg(reason));
    m_p.feedback.showToastMessage(reason, ToastType::Info, 5);
}

void TakeLifecycle::prepareEngineAndTakeFile()
{
    TakeCapture *c = capture();
    const QString path = QDir(takes::takesDirectory()).filePath(takes::takeFileName(m_clock.now()));
    m_p.take.recordingURL = path;
    // Another start of the program tells this take from one whose run died.
    takes::lockTakeFile(path, m_defaults.string(foundationsettings::kConnectedUserEmail.name));
    verboseLog(QStringLiteral("[TakeLifecycle] Recording file: %1").arg(path));
    const bool streams = m_p.preferences.useWebSocket() && !m_p.take.directRecordingModel && !m_p.take.onDeviceTake;
    DictationSocket *socket = &m_socket;
    std::function<void(const AudioBuffer &)> socketAudio;
    releaseHeldAudio(false);
    if (streams) {
        auto held = std::make_shared<HeldSocketAudio>();
        held->holding = m_fieldReadPending;
        m_heldAudio = held;
        socketAudio = [socket, held](const AudioBuffer &buffer) {
            std::vector<float> first = buffer.firstChannel();
            {
                QMutexLocker lock(&held->lock);
                if (held->holding) {
                    held->blocks.push_back({std::move(first), buffer.format.sampleRate});
                    return;
                }
            }
            socket->sendAudio(first.data(), int(first.size()), buffer.format.sampleRate);
        };
    }
    // An on-device take goes to its engine while it is recorded, when the
    // engine decodes that way; the file is written all the same.
    if (m_p.take.onDeviceTake)
        socketAudio = m_roles.onDeviceRecognition->streamTake(path);
    QString error = c ? c->start(path, std::move(socketAudio)) : QStringLiteral("No audio input");
    m_p.take.isStartingRecording = false;
    // No take file (a full disk): the user hears of it now, and the take goes
    // on only where its audio reaches the service without the file.
    const std::optional<QString> fileFailure = c ? c->takeFileFailure() : std::nullopt;
    if (error.isEmpty() && fileFailure && !streams)
        error = *fileFailure;
    if (fileFailure)
        m_p.feedback.showToastMessage(*fileFailure, ToastType::Error, 5);
    if (error.isEmpty() && fileFailure)
        verboseLog(QStringLiteral("[TakeLifecycle] No take file (%1): the take is streamed only").arg(*fileFailure));
    if (!error.isEmpty()) {
        m_roles.onDeviceRecognition->endStream(path);
        verboseLog(QStringLiteral("[TakeLifecycle] ❌ Error starting recording: %1").arg(error));
        const TakeCapture::MicFailure micFailure = c ? c->lastMicFailure() : TakeCapture::MicFailure::unavailable;
        if (c)
            c->release();
        verboseLog(QStringLiteral("[TakeLifecycle] Released the audio source due to error"));
        QPointer<TakeLifecycle> self(this);
        if (micFailure != TakeCapture::MicFailure::none) {
            m_socket.stopTakeOfFailedCapture();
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
            self->m_p.feedback.setStatusLine(QStringLiteral("Error: ") + error);
            self->m_p.status.setIsRecording(false);
        });
        return;
    }
    if (!streams)
        return;
    if (!m_socket.isConnected())
        m_p.session.updateWebSocketConnection();
    QString deviceId = m_defaults.string(foundationsettings::kDeviceId.name).value_or(QString());
    if (deviceId.isEmpty())
        deviceId = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const QList<DictionaryEntry> dictionary = m_p.preferences.dictionaryPayload();
    if (m_socket.isServerReady()) {
        sendWebSocketStart(deviceId, dictionary);
        return;
    }
    verboseLog(
        QStringLiteral("[TakeLifecycle] Waiting for server to be ready before sending start (tap already running)..."));
    auto done = std::make_shared<bool>(false);
    // Cleared when the capture ends: a take that is over never opens on the socket.
    auto wanted = std::make_shared<bool>(true);
    m_socketStartWanted = wanted;
    QPointer<TakeLifecycle> self(this);
    m_socket.setOnServerConnected([self, done, wanted, deviceId, dictionary] {
        if (!self || *done)
            return;
        *done = true;
        // Clearing the callback destroys this closure: keep what is needed first.
        const QPointer<TakeLifecycle> vm = self;
        const QString id = deviceId;
        const QList<DictionaryEntry> entries = dictionary;
        const std::shared_ptr<bool> stillWanted = wanted;
        vm->queueOnMain([vm, id, entries, stillWanted] {
            if (vm && *stillWanted)
                vm->sendWebSocketStart(id, entries);
        });
        vm->m_socket.setOnServerConnected({});
    });
    m_scheduler.schedule(3000, this, [self, done] {
        if (!self || *done)
            return;
        *done = true;
        self->m_socket.setOnServerConnected({});
        verboseLog(QStringLiteral(
            "[TakeLifecycle] Server-ready timeout — recording continues; HTTP fallback will run on stop"));
    });
}

void TakeLifecycle::failRecordingMic(const QString &message)
{
    m_p.status.setIsRecording(false);
    m_p.status.setIsTranscribing(false);
    m_p.pending.syncTranscribingWatchdog();
    m_p.feedback.showToastMessage(message, ToastType::Error, 4);
}

void TakeLifecycle::cancelDelayedCaptureStart()
{
    if (!m_captureStartTimer.isActive())
        return;
    verboseLog(QStringLiteral("[TakeLifecycle] Take ended before its microphone opened"));
    m_captureStartTimer.cancel();
    m_p.take.isStartingRecording = false;
}

void TakeLifecycle::releaseHeldAudio(bool send)
{
    if (!m_heldAudio)
        return;
    QMutexLocker lock(&m_heldAudio->lock);
    if (!m_heldAudio->holding)
        return;
    m_heldAudio->holding = false;
    // Sent under the lock: the capture thread's next block goes after these.
    if (send)
        for (const HeldSocketAudio::Block &b : m_heldAudio->blocks)
            m_socket.sendAudio(b.samples.data(), int(b.samples.size()), b.sampleRate);
    m_heldAudio->blocks.clear();
}

QCoro::Task<void> TakeLifecycle::readFieldAtStart(quint64 generation)
{
    QPointer<TakeLifecycle> self(this);
    const FocusSnapshot fresh = co_await m_roles.focusedField->readFocusSnapshot();
    if (!self || generation != m_fieldReadGeneration || !m_fieldReadPending)
        co_return;
    m_p.take.takeField = fresh.fieldInfo;
    const bool wasConsultable = m_p.take.orvelConsultable;
    m_p.take.orvelConsultable = m_p.take.currentRecordingMode == RecordingMode::Transcription && !fresh.textInputFocused
        && m_roles.intentRouting->routingAvailable();
    if (m_p.take.orvelConsultable && !wasConsultable) {
        m_roles.intentRouting->warmUpIntentRouter();
        m_roles.intentRouting->prewarmMenuActions();
    }
    QStringList fieldParts;
    if (m_p.take.takeField)
        for (const char *key : {"role", "role_description", "label", "placeholder", "identifier"}) {
            const QVariant v = m_p.take.takeField->value(QString::fromLatin1(key));
            if (v.typeId() == QMetaType::QString)
                fieldParts << v.toString();
        }
    verboseLog(QStringLiteral("[TakeLifecycle] field read at start: text_input_focused=%1 field=%2")
                   .arg(fresh.textInputFocused ? 1 : 0)
                   .arg(m_p.take.takeField ? fieldParts.join(QStringLiteral(" | ")) : QStringLiteral("-")));
    finishFieldRead(generation);
}

void TakeLifecycle::finishFieldRead(quint64 generation)
{
    if (generation != m_fieldReadGeneration || !m_fieldReadPending)
        return;
    m_fieldReadPending = false;
    if (std::function<void()> after = std::exchange(m_afterFieldRead, {}))
        after();
    releaseHeldAudio(false);
}

void TakeLifecycle::sendWebSocketStart(const QString &deviceId, const QList<DictionaryEntry> &dictionary)
{
    if (m_fieldReadPending) {
        // The message names the field the take is dictated into: it goes
        // once the fresh read of the field is in (the take's audio waits in
        // the socket's buffer meanwhile).
        std::shared_ptr<bool> wanted = m_socketStartWanted ? m_socketStartWanted : std::make_shared<bool>(true);
        m_socketStartWanted = wanted;
        m_afterFieldRead = [this, wanted, deviceId, dictionary] {
            if (*wanted)
                sendWebSocketStart(deviceId, dictionary);
        };
        return;
    }
    const bool chatMode = m_p.take.isVoiceToChat || m_p.take.currentRecordingMode == RecordingMode::ChatCompletion;
    QJsonObject message{{QStringLiteral("type"), QStringLiteral("start")},
                        {QStringLiteral("device_id"), deviceId},
                        {QStringLiteral("model"), m_p.preferences.selectedModel()},
                        {QStringLiteral("language"), m_p.preferences.selectedLanguage()},
                        {QStringLiteral("keep_filler_words"), m_p.preferences.keepFillerWords()},
                        {QStringLiteral("prompt"), m_p.preferences.transcriptionPrompt()},
                        {QStringLiteral("chat_mode"), chatMode},
                        {QStringLiteral("chat_model"), m_sources.defaultChatModel()},
                        {QStringLiteral("sample_rate"), 16000},
                        {QStringLiteral("audio_format"), QStringLiteral("int16")}};
    if (!m_socket.isLiteMode()) {
        const QString app = m_sources.frontmostApplicationName();
        message.insert(QStringLiteral("active_app"), app == QLatin1String("Unknown") ? QString() : app);
        message.insert(QStringLiteral("enable_functions"), m_p.preferences.enableFunctions());
    }
    if (!m_p.preferences.dictationLanguages().isEmpty())
        message.insert(QStringLiteral("languages"), QJsonArray::fromStringList(m_p.preferences.dictationLanguages()));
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
    if (const auto translation = m_p.preferences.effectiveTranslation(m_p.take.activeTranslation))
        message.insert(QStringLiteral("translate"), translation->toJson());
    if (m_p.take.takeField)
        message.insert(QStringLiteral("field"), QJsonObject::fromVariantMap(*m_p.take.takeField));
    m_socket.startRecording(message);
    releaseHeldAudio(true);

    m_startTimeoutTimer.start(5000, this, [this] {
        m_p.telemetry.sendClientEvent(QStringLiteral("vantorix.client.websocket.start_timeout"),
                                      QStringLiteral("websocket"), QStringLiteral("error"), std::nullopt,
                                      responder::WebSocket, 5000.0, QStringLiteral("recording_start_timeout"));
        verboseLog(QStringLiteral(
            "[TakeLifecycle] WS recording_started timeout — recording continues, will use HTTP fallback on stop"));
    });
    QPointer<TakeLifecycle> self(this);
    m_socket.setOnRecordingStarted([self] {
        if (self)
            self->m_startTimeoutTimer.cancel();
    });
}

void TakeLifecycle::stopRecording(std::optional<double> keyReleasedAt)
{
    if (m_tailFallbackTimer.isActive())
        return;
    TakeCapture *c = capture();
    if (c && c->isRunning() && c->secondsBeforeRelease() >= 0.6) {
        c->beginTail(keyReleasedAt, m_sources.uptime());
        m_tailFallbackTimer.start(1400, this, [this] { finishTail(QStringLiteral("fallback")); });
        return;
    }
    stopRecordingAndTranscribe();
}

void TakeLifecycle::recordingTailFinished(const QString &reason)
{
    if (m_tailFallbackTimer.isActive())
        finishTail(reason);
}

void TakeLifecycle::finishTail(const QString &reason)
{
    TakeCapture *c = capture();
    qint64 delayMs = 0;
    if (c)
        if (const auto started = c->tailStartedAt())
            delayMs = qint64((m_sources.uptime() - *started) * 1000.0);
    verboseLog(QStringLiteral("[TakeLifecycle] mic closed %1 ms after release (%2)").arg(delayMs).arg(reason));
    stopRecordingAndTranscribe();
}

// ---------------------------------------------------------------------------
// take stop and transport choice

void TakeLifecycle::endTakeWithoutText(const QString &status)
{
    QPointer<TakeLifecycle> self(this);
    queueOnMain([self, status] {
        if (!self)
            return;
        self->m_p.status.setIsRecording(false);
        self->m_p.status.setAudioLevel(0);
        self->m_p.feedback.setStatusLine(status);
        self->m_p.status.setIsTranscribing(false);
        self->m_p.pending.syncTranscribingWatchdog();
        self->m_outcomes.complete(QString());
    });
}

void TakeLifecycle::endTakeNotAvailable(const QString &message, const std::optional<PendingNetworkRequest> &request)
{
    m_p.pending.endTakeNotAvailable(message, request);
}

void TakeLifecycle::stopRecordingAndTranscribe()
{
    m_tailFallbackTimer.cancel();
    const std::optional<QString> file = m_p.take.recordingURL;
    // The on-device engine's stream of the take ends here unless the engine
    // is asked for its text.
    auto endOnDeviceStream = qScopeGuard([this, file] {
        if (file)
            m_roles.onDeviceRecognition->endStream(*file);
    });
    const bool transcriptionTake = m_p.take.currentRecordingMode == RecordingMode::Transcription
        && !m_p.take.isVoiceToChat;
    const std::optional<TakeTranslation> translation = transcriptionTake
        ? m_p.preferences.effectiveTranslation(m_p.take.activeTranslation)
        : std::nullopt;
    m_p.take.activeTranslation.reset();
    const std::optional<QString> directModel = translation ? std::nullopt : m_p.take.directRecordingModel;
    if (m_p.take.currentRecordingMode == RecordingMode::Transcription && m_p.take.orvelConsultable)
        m_roles.intentRouting->warmUpIntentRouter();

    bool socketTake = m_p.preferences.useWebSocket() && !m_p.take.directRecordingModel && !m_p.take.onDeviceTake;
    if (socketTake && (m_socket.hadDisconnectDuringRecording() || m_socket.droppedAudioDuringRecording())) {
        verboseLog(QStringLiteral("[TakeLifecycle] WS dropped or lost frames during recording — falling back to "
                                  "HTTP upload of local file"));
        m_socket.cancelRecording(QStringLiteral("disconnect_http_fallback"), true);
        socketTake = false;
    }
    const bool upload = m_p.take.shouldUploadRecording;

    releaseCapture();
    m_p.take.recordingURL.reset();

    // Part of the take is missing from its file (a full disk): the user is
    // told so, and a take the socket received whole is still transcribed
    // there; any other take ends here.
    TakeCapture *c = capture();
    const std::optional<QString> fileFailure = c ? c->takeFileFailure() : std::nullopt;
    const double capturedSeconds = c ? c->capturedSeconds() : 0;
    const bool socketHasTake = fileFailure && socketTake && !upload && capturedSeconds >= 0.6;
    if (fileFailure) {
        verboseLog(QStringLiteral("[TakeLifecycle] The take file is incomplete (%1); %2")
                       .arg(*fileFailure,
                            socketHasTake ? QStringLiteral("the socket has the whole take")
                                          : QStringLiteral("the take ends")));
        m_p.feedback.showToastMessage(*fileFailure, ToastType::Error, 5);
        if (!socketHasTake) {
            if (file)
                QFile::remove(*file);
            if (socketTake)
                m_socket.cancelRecording(QStringLiteral("file_write_failed"), true);
            endTakeWithoutText(*fileFailure);
            return;
        }
    }

    if (!file || (!socketHasTake && !QFileInfo::exists(*file))) {
        endTakeWithoutText(QStringLiteral("No audio recorded"));
        return;
    }
    const QFileInfo info(*file);
    const qint64 size = info.size();
    if (!info.isFile() && !socketHasTake) {
        endTakeWithoutText(QStringLiteral("Recording unavailable"));
        return;
    }
    if (size < 1001 && !socketHasTake) {
        endTakeWithoutText(QStringLiteral("No audio recorded"));
        return;
    }
    const double duration = socketHasTake ? capturedSeconds : takes::audioFileDuration(*file);
    verboseLog(QStringLiteral("[TakeLifecycle] Recording stopped, file size: %1 bytes").arg(size));
    if (duration > 0 && duration < 0.6) {
        verboseLog(
            QStringLiteral("[TakeLifecycle] Skipping recording: duration %1s below %2s threshold (hallucination guard)")
                .arg(duration, 0, 'f', 2)
                .arg(0.6, 0, 'f', 2));
        QFile::remove(*file);
        if (socketTake)
            m_socket.cancelRecording(QStringLiteral("too_short"), true);
        endTakeWithoutText(QStringLiteral("Recording too short"));
        return;
    }
    const bool chatMode = m_p.take.isVoiceToChat || m_p.take.currentRecordingMode == RecordingMode::ChatCompletion;
    const PendingRequestMode mode = chatMode ? PendingRequestMode::Chat : PendingRequestMode::Transcription;
    const qint64 timeoutMs = qint64(m_p.pending.responseTimeout(duration));
    QPointer<TakeLifecycle> self(this);

    if (socketTake && !upload) {
        m_p.pending.startPendingRequest(*file, mode, responder::WebSocket, double(timeoutMs), duration, translation);
        if (socketHasTake && m_p.take.pendingNetworkRequest)
            m_p.take.pendingNetworkRequest->fileFailure = fileFailure;
        verboseLog(QStringLiteral("[TakeLifecycle] Sending WebSocket stop — server will transcribe (chatMode: %1, "
                                  "duration: %2s, timeout: %3ms)")
                       .arg(chatMode ? "true" : "false")
                       .arg(duration, 0, 'f', 2)
                       .arg(timeoutMs));
        const std::optional<QString> requestID = m_p.take.pendingNetworkRequest
            ? std::optional<QString>(m_p.take.pendingNetworkRequest->idText())
            : std::nullopt;
        const bool accepted = m_socket.stopRecording(chatMode, requestID, m_clock.now().toMSecsSinceEpoch(),
                                                     qint64(duration * 1000.0), timeoutMs, translation);
        queueOnMain([self, chatMode] {
            if (!self)
                return;
            self->m_p.status.setIsRecording(false);
            self->m_p.status.setAudioLevel(0);
            self->m_p.status.setIsTranscribing(true);
            self->m_p.pending.syncTranscribingWatchdog();
            self->m_p.feedback.setStatusLine(chatMode ? DictationFeedback::kChatStatusWaiting
                                                      : QStringLiteral("Transcribing..."));
        });
        // The socket's copy of the take was incomplete: send the file instead.
        if (!accepted)
            m_p.pending.retryViaHTTP(QStringLiteral("disconnect_during_recording"));
        return;
    }

    if (!upload) {
        if (directModel)
            m_p.pending.startPendingRequest(*file, mode, responder::OpenRouterDirect, 70000.0, duration, translation);
        else if (m_p.take.onDeviceTake)
            m_p.pending.startPendingRequest(*file, mode, responder::Http, kOnDeviceResponseTimeoutMs, duration,
                                            translation);
        else
            m_p.pending.startPendingRequest(*file, mode, responder::Http, double(timeoutMs), duration, translation);
    }
    const std::optional<PendingNetworkRequest> request = upload ? std::nullopt : m_p.take.pendingNetworkRequest;
    queueOnMain([self, upload] {
        if (!self)
            return;
        self->m_p.status.setIsRecording(false);
        self->m_p.status.setAudioLevel(0);
        self->m_p.feedback.setStatusLine(upload ? QStringLiteral("Recording stopped. Uploading...")
                                                : QStringLiteral("Recording stopped. Transcribing..."));
        self->m_p.status.setIsTranscribing(true);
        self->m_p.pending.syncTranscribingWatchdog();
    });
    const QString path = *file;
    endOnDeviceStream.dismiss();
    queueOnMain([self, upload, path, size, request, directModel] {
        if (!self)
            return;
        const bool onDevice = !upload && !directModel
            && self->m_p.take.currentRecordingMode != RecordingMode::ChatCompletion
            && !(request && request->translation) && self->m_roles.onDeviceRecognition->isReady();
        if (!onDevice)
            self->m_roles.onDeviceRecognition->endStream(path);
        if (upload) {
            if (!self->m_roles.recordingModes->uploadActiveRecording(path, size))
                self->endTakeNotAvailable(QStringLiteral("Recording upload is not available. The recording is kept."),
                                          request);
        } else if (directModel) {
            self->m_p.uploads.transcribeWithOpenRouter(path, *directModel);
        } else if (self->m_p.take.currentRecordingMode == RecordingMode::ChatCompletion) {
            if (!request || !self->m_roles.recordingModes->sendVoiceChatOverHTTP(path, *request))
                self->endTakeNotAvailable(QStringLiteral("Voice chat is not available. The recording is kept."),
                                          request);
        } else if (onDevice) {
            self->m_p.uploads.runLocalTranscription(path, request);
        } else {
            self->m_p.uploads.transcribeOverHTTP(path, request, responder::Http);
        }
    });
}

// ---------------------------------------------------------------------------
// cancel and capture release

void TakeLifecycle::cancelRecording()
{
    verboseLog(QStringLiteral("[TakeLifecycle] Canceling active recording flow"));
    m_p.take.activeTranslation.reset();
    m_p.take.responseGate.clear();
    m_p.take.queuedPasteResults.clear();
    const std::optional<QString> file = m_p.take.pendingNetworkRequest
        ? std::optional<QString>(m_p.take.pendingNetworkRequest->fileURL)
        : m_p.take.recordingURL;
    if (m_p.take.pendingNetworkRequest) {
        const PendingNetworkRequest request = *m_p.take.pendingNetworkRequest;
        m_p.telemetry.sendClientEvent(QStringLiteral("vantorix.client.request.canceled"), QStringLiteral("response"),
                                      QStringLiteral("canceled"), request, std::nullopt,
                                      m_p.telemetry.msSince(request.startedAt), QStringLiteral("client_cancel"));
    }
    m_p.take.lastPasteTelemetryContext.reset();
    m_p.pending.finishPendingRequest(false);
    // A take cancelled while the microphone listens past the release has no end to wait for.
    m_tailFallbackTimer.cancel();
    releaseCapture();
    m_p.pending.cancelUploads();
    m_p.pending.cancelDirectTranscription();
    m_socket.cancelRecording(QStringLiteral("client_cancel"), true);
    m_p.take.recordingURL.reset();
    if (file && !file->isEmpty()) {
        m_roles.onDeviceRecognition->endStream(*file);
        QFile::remove(*file);
    }
    if (m_p.status.isActiveRecordingMode())
        m_roles.recordingModes->showActiveRecordingStopped();
    QPointer<TakeLifecycle> self(this);
    queueOnMain([self] {
        if (!self)
            return;
        self->m_p.status.setIsRecording(false);
        self->m_p.status.setIsTranscribing(false);
        self->m_p.status.setAudioLevel(0);
        self->m_p.feedback.setStatusLine(QStringLiteral("Recording canceled"));
    });
}

bool TakeLifecycle::keepAwaitedTakeOnQuit()
{
    if (!m_p.take.pendingNetworkRequest || m_p.take.pendingNetworkRequest->mode != PendingRequestMode::Transcription)
        return false;
    const PendingNetworkRequest request = *m_p.take.pendingNetworkRequest;
    // The request leaves the gate first, so that the aborted uploads' answers
    // find nothing to act on (and delete nothing).
    m_p.pending.finishPendingRequest(false, request);
    m_p.pending.cancelUploads();
    m_p.pending.cancelDirectTranscription();
    const bool kept = m_sources.keepUnsent
        && m_sources.keepUnsent(request.fileURL, QStringLiteral("quit"), request.recordedDurationSeconds,
                                request.translation);
    verboseLog(QStringLiteral("[TakeLifecycle] Quitting while take %1 waits for its text: %2")
                   .arg(request.idText(), kept ? QStringLiteral("kept for another try") : QStringLiteral("not kept")));
    return kept;
}

void TakeLifecycle::releaseCapture()
{
    cancelDelayedCaptureStart();
    m_startTimeoutTimer.cancel();
    if (m_socketStartWanted) {
        *m_socketStartWanted = false;
        m_socketStartWanted.reset();
    }
    m_afterFieldRead = {};
    if (TakeCapture *c = capture())
        c->release();
    releaseHeldAudio(false);
    restoreOriginalInputDevice();
    QPointer<TakeLifecycle> self(this);
    queueOnMain([self] {
        if (self)
            self->m_outcomes.captureIdle();
    });
    m_scheduler.schedule(100, this, [self] {
        if (self)
            self->m_roles.microphoneSetup->prewarmAudioEngine();
    });
}

// ---------------------------------------------------------------------------
// active recording

void TakeLifecycle::beginActiveRecording(const QString &id, const QString &title, const std::optional<QString> &quality)
{
    m_p.take.activeRecordingId = id;
    m_p.take.activeRecordingTitle = title.isEmpty() ? QStringLiteral("Untitled Recording") : title;
    m_p.take.activeRecordingQuality = quality;
    m_p.status.setIsActiveRecordingMode(true);
    m_p.feedback.showToastMessage(QStringLiteral("🔴 Active Recording Mode Started"), ToastType::Info, 3);
    startRecording();
    verboseLog(QStringLiteral("[TakeLifecycle] ✅ Active recording mode started - ID: %1").arg(id));
}

void TakeLifecycle::stopActiveRecordingForUpload()
{
    m_p.take.shouldUploadRecording = true;
    stopRecordingAndTranscribe();
}

void TakeLifecycle::clearActiveRecordingMode()
{
    m_p.take.activeRecordingId.reset();
    m_p.take.activeRecordingTitle.reset();
    m_p.take.activeRecordingQuality.reset();
    m_p.take.shouldUploadRecording = false;
    m_p.status.setIsActiveRecordingMode(false);
}

void TakeLifecycle::endActiveRecordingUpload()
{
    m_p.status.setIsTranscribing(false);
    m_p.pending.syncTranscribingWatchdog();
}

#include "moc_TakeLifecycle.cpp"
