#include "pipeline/SocketAnswers.h"

#include "pipeline/RecordingMarker.h"

#include "pipeline/DictationFeedback.h"
#include "pipeline/TakeFiles.h"

#include "foundation/FileLog.h"

#include <QPointer>
#include <QUuid>

namespace {

std::optional<QUuid> requestIdOf(const std::optional<QVariantMap> &data)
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

QList<FunctionCall> functionCallsOf(const QVariantList &calls)
{
    QList<FunctionCall> built;
    for (const QVariant &item : calls) {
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
            call.result.emplace(result.toString());
        call.status = QStringLiteral("pending");
        built.append(call);
    }
    return built;
}

} // namespace

SocketAnswers::SocketAnswers(DictationSocket &socket, UserDefaults &defaults, NotificationCenter &notifications,
                             Clock &clock, const DictationRoles &roles, const TakeOutcomes &outcomes, Parts parts,
                             QObject *parent)
    : QObject(parent), m_socket(socket), m_defaults(defaults), m_notifications(notifications), m_clock(clock),
      m_roles(roles), m_outcomes(outcomes), m_p(parts)
{}

SocketAnswers::~SocketAnswers()
{
    m_socket.setHandlers({});
}

void SocketAnswers::listen()
{
    QPointer<SocketAnswers> self(this);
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
    m_socket.setHandlers(std::move(handlers));
}

bool SocketAnswers::isPendingWebSocketRequest(const std::optional<QVariantMap> &data) const
{
    const auto &pending = m_p.take.pendingNetworkRequest;
    if (!data || data->isEmpty() || !pending)
        return false;
    const auto id = requestIdOf(data);
    return id && *id == pending->id && m_p.take.responseGate.isAttemptActive(*id, responder::WebSocket);
}

void SocketAnswers::handleWebSocketTranscription(const QString &text, const std::optional<QVariantMap> &data)
{
    const auto &pending = m_p.take.pendingNetworkRequest;
    if (!pending || !isPendingWebSocketRequest(data))
        return;
    verboseLog(QStringLiteral("[SocketAnswers] WS transcription: %1 chars, mode: %2")
                   .arg(text.size())
                   .arg(recordingModeName(m_p.take.currentRecordingMode)));
    m_p.status.setTranscriptionText(text);
    takes::updateProductivityStats(text, m_defaults, m_notifications, m_clock.now());
    if (pending->mode == PendingRequestMode::Chat) {
        m_p.feedback.setStatusLine(DictationFeedback::kChatStatusWaiting);
        return;
    }
    m_p.telemetry.recordResponseReceived(int(text.size()), std::nullopt, responder::WebSocket);
    m_p.pending.finishPendingRequest(true);
    m_p.status.setIsTranscribing(false);
    m_p.feedback.setStatusLine(QStringLiteral("Transcription complete"));
    m_outcomes.complete(text);
}

void SocketAnswers::handleWebSocketChatResponse(const QString &text, const std::optional<QVariantMap> &data)
{
    const auto &pending = m_p.take.pendingNetworkRequest;
    if (!pending || pending->mode != PendingRequestMode::Chat || !isPendingWebSocketRequest(data))
        return;
    verboseLog(QStringLiteral("[SocketAnswers] WS chat response: %1 chars").arg(text.size()));
    m_p.telemetry.recordResponseReceived(int(text.size()));
    m_p.pending.finishPendingRequest(true);
    // The recording switch a model wrote stays out of what is pasted.
    const QString shown = recordingmarker::withoutMarker(text);
    m_p.status.setTranscriptionText(shown);
    m_p.status.setIsTranscribing(false);
    m_p.feedback.setStatusLine(QStringLiteral("Chat response received"));
    const QVariant calls = data->value(QStringLiteral("function_calls"));
    if (calls.typeId() == QMetaType::QVariantList) {
        m_p.status.setHasFunctionCalls(true);
        m_p.take.functionCalls = functionCallsOf(calls.toList());
    }
    m_roles.recordingModes->activateRecordingMode(text, *data);
    m_p.take.isVoiceToChat = true;
    m_outcomes.complete(shown);
    m_p.take.isVoiceToChat = false;
}

void SocketAnswers::handleWebSocketPartial(const QString &text, const std::optional<QVariantMap> &)
{
    m_outcomes.partial(text);
    if (!m_p.preferences.realTimePreviewEnabled() && m_p.take.currentRecordingMode != RecordingMode::ChatCompletion)
        return;
    m_p.status.setTranscriptionText(text);
    m_p.pending.extendResponseTimeout();
}

void SocketAnswers::handleSocketDropDuringCapture()
{
    const bool capturing = m_p.status.isRecording() || m_p.take.isStartingRecording;
    if (m_p.take.pendingNetworkRequest)
        m_p.pending.retryViaHTTP(QStringLiteral("disconnect_during_recording"));
    if (capturing) {
        verboseLog(QStringLiteral(
            "[SocketAnswers] WebSocket dropped mid-capture — mic tap stays live, HTTP fallback runs on stop"));
        m_p.telemetry.sendClientEvent(QStringLiteral("vantorix.client.websocket.disconnect_during_capture"),
                                      QStringLiteral("websocket"), QStringLiteral("degraded"), std::nullopt,
                                      responder::WebSocket, std::nullopt,
                                      QStringLiteral("socket_dropped_capture_continues"));
        return;
    }
    verboseLog(QStringLiteral("[SocketAnswers] WebSocket disconnected after stop with nothing to retry"));
    m_p.lifecycle.releaseCapture();
    if (!m_p.take.pendingNetworkRequest && m_p.status.isTranscribing()) {
        m_p.status.setAudioLevel(0);
        m_p.status.setIsTranscribing(false);
        m_p.feedback.setStatusLine(QStringLiteral("Connection lost. Try again."));
        m_p.feedback.showToastMessage(QStringLiteral("Connection lost during recording"), ToastType::Error, 3);
        m_outcomes.complete(QString());
    }
}

void SocketAnswers::handleWebSocketError(const QString &message, const std::optional<QVariantMap> &data)
{
    const auto &pending = m_p.take.pendingNetworkRequest;
    const bool namesRequest = data && data->value(QStringLiteral("request_id")).typeId() == QMetaType::QString;
    if (namesRequest) {
        const auto id = requestIdOf(data);
        if (!id || !m_p.take.responseGate.isAttemptActive(*id, responder::WebSocket))
            return;
    } else if (pending && pending->transport != responder::WebSocket) {
        return;
    }
    verboseLog(QStringLiteral("[SocketAnswers] WS error: %1").arg(message));
    if (pending) {
        m_p.pending.retryViaHTTP(QStringLiteral("websocket_error"));
        return;
    }
    // The socket's own failure to connect (no message of the service) leaves a
    // take being recorded alone: the file is sent the HTTP way on release.
    if (!data && (m_p.status.isRecording() || m_p.take.isStartingRecording)) {
        verboseLog(QStringLiteral("[SocketAnswers] the socket cannot connect — recording continues, the take "
                                  "goes the HTTP way on release"));
        return;
    }
    m_p.lifecycle.releaseCapture();
    m_p.feedback.setStatusLine(message);
    m_p.status.setIsRecording(false);
    m_p.take.isStartingRecording = false;
    m_p.status.setIsTranscribing(false);
    m_p.status.setAudioLevel(0);
    m_p.telemetry.sendClientEvent(QStringLiteral("vantorix.client.websocket.error"), QStringLiteral("websocket"),
                                  QStringLiteral("error"), std::nullopt, responder::WebSocket, std::nullopt, message);
    m_p.feedback.showToastMessage(message, ToastType::Error, message.contains(QLatin1String("Bluetooth")) ? 5 : 3);
    m_outcomes.complete(QString());
}

#include "moc_SocketAnswers.cpp"
