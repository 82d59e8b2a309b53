// The socket service's takes: the start message, the audio frames with their
// send buffer, the stop and the cancel.

#include "transcription/WebSocketService.h"
#include "transcription/WebSocketServiceLog.h"
#include "foundation/DetachedTask.h"
#include "transcription/ServiceEndpoints.h"

#include "foundation/FileLog.h"
#include "foundation/SessionCredentialStore.h"
#include "foundation/StrictJson.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkInformation>
#include <QNetworkRequest>
#include <QThread>
#include <QWebSocket>
#include "platform/UserDefaults.h"
#include <algorithm>
#include <cmath>

using websocketlog::wsLog;
using websocketlog::yesNo;

namespace {

// Bytes one client frame of this payload takes on the wire (header, mask, payload).
qint64 wireSize(qint64 payload)
{
    qint64 header = 2 + 4;
    if (payload > 65535)
        header += 8;
    else if (payload > 125)
        header += 2;
    return header + payload;
}

} // namespace

QByteArray pcm16Data(const float *samples, int frameCount, double sampleRate)
{
    if (!samples || frameCount <= 0 || !(sampleRate > 0))
        return {};
    const double ratio = sampleRate / 16000.0;
    const qint64 count = qint64(double(frameCount) / ratio);
    if (count < 1)
        return {};
    QByteArray out(int(count * 2), '\0');
    auto *bytes = reinterpret_cast<unsigned char *>(out.data());
    for (qint64 i = 0; i < count; ++i) {
        const qint64 src = std::min<qint64>(qint64(double(i) * ratio), frameCount - 1);
        const float s = samples[src];
        const qint16 v = s >= 1.0f ? qint16(32767) : qint16(std::max(s, -1.0f) * 32767.0f);
        const quint16 u = quint16(v);
        bytes[2 * i] = uchar(u & 0xff);
        bytes[2 * i + 1] = uchar(u >> 8);
    }
    return out;
}

// --- takes -----------------------------------------------------------------

void WebSocketService::sendText(const QJsonObject &message)
{
    if (!m_socket)
        return;
    const QByteArray bytes = QJsonDocument(message).toJson(QJsonDocument::Compact);
    if (m_socket->state() != QAbstractSocket::ConnectedState) {
        wsLog(QStringLiteral("Send error: socket not connected"));
        return;
    }
    m_socket->sendTextMessage(QString::fromUtf8(bytes));
    m_inFlight.push_back({wireSize(bytes.size()), false});
}

void WebSocketService::sendFrame(const QByteArray &block)
{
    m_socket->sendBinaryMessage(block);
    m_inFlight.push_back({wireSize(block.size()), true});
    ++m_pendingAudioSends;
}

void WebSocketService::onBytesWritten(QWebSocket *socket, qint64 bytes)
{
    if (socket != m_socket)
        return;
    while (bytes > 0 && !m_inFlight.empty()) {
        InFlight &front = m_inFlight.front();
        const qint64 used = std::min(bytes, front.remaining);
        front.remaining -= used;
        bytes -= used;
        if (front.remaining == 0) {
            if (front.audio)
                --m_pendingAudioSends;
            m_inFlight.pop_front();
        }
    }
    if (socket->bytesToWrite() == 0) {
        // Everything handed over is on the wire.
        m_inFlight.clear();
        m_pendingAudioSends = 0;
    }
    flushAudioBuffer();
}

void WebSocketService::startRecording(const QJsonObject &message)
{
    m_discardResponsesUntilNextStart = false;
    m_hadDisconnectDuringRecording = false;
    m_droppedAudioDuringRecording = false;
    clearAudioBuffer();
    m_isStreamingEnabled = false;
    m_isRecording = true;
    sendText(message);
}

void WebSocketService::sendAudioBuffer(const float *samples, int frameCount, double sampleRate)
{
    const int count = ++m_sendBufferLogCount;
    if (count < 4 || count % 50 == 0) {
        wsLog(
            QStringLiteral("sendAudioBuffer #%1: connected=%2, recording=%3, streaming=%4, pending=%5, queuedBytes=%6")
                .arg(count)
                .arg(m_isConnected ? "Y" : "N", m_isRecording ? "Y" : "N", m_isStreamingEnabled ? "Y" : "N")
                .arg(m_pendingAudioSends)
                .arg(audioBufferBytes()));
    }
    if (!m_isRecording)
        return;
    if (!samples || frameCount <= 0)
        return;
    enqueueAudio(pcm16Data(samples, frameCount, sampleRate));
    flushAudioBuffer();
}

void WebSocketService::enqueueAudio(const QByteArray &block)
{
    if (block.isEmpty())
        return;
    qint64 dropped = 0;
    {
        QMutexLocker lock(&m_audioBufferLock);
        const qint64 cap = m_isRecording ? activeBufferCapBytes : idleBufferCapBytes;
        while (m_audioBufferBytes + block.size() > cap && !m_audioBuffer.empty()) {
            m_audioBufferBytes -= m_audioBuffer.front().size();
            dropped += m_audioBuffer.front().size();
            m_audioBuffer.pop_front();
        }
        m_audioBuffer.push_back(block);
        m_audioBufferBytes += block.size();
        if (dropped > 0 && m_isRecording)
            m_droppedAudioDuringRecording = true;
    }
    if (dropped > 0)
        wsLog(
            QStringLiteral("Audio buffer cap reached — dropped %1 oldest bytes; the local file will be sent over HTTP")
                .arg(dropped));
}

qint64 WebSocketService::audioBufferBytes() const
{
    QMutexLocker lock(&m_audioBufferLock);
    return m_audioBufferBytes;
}

void WebSocketService::clearAudioBuffer()
{
    QMutexLocker lock(&m_audioBufferLock);
    m_audioBuffer.clear();
    m_audioBufferBytes = 0;
}

bool WebSocketService::takeOldestBlock(QByteArray &out)
{
    QMutexLocker lock(&m_audioBufferLock);
    if (m_audioBuffer.empty())
        return false;
    out = std::move(m_audioBuffer.front());
    m_audioBuffer.pop_front();
    m_audioBufferBytes -= out.size();
    return true;
}

void WebSocketService::flushAudioBuffer()
{
    if (QThread::currentThread() != thread()) {
        // The socket lives on the main thread; one posted run drains what is queued.
        if (!m_flushPosted.exchange(true))
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_flushPosted = false;
                    flushAudioBuffer();
                },
                Qt::QueuedConnection);
        return;
    }
    while (m_isStreamingEnabled && m_pendingAudioSends < maxPendingAudioSends) {
        QByteArray block;
        if (!takeOldestBlock(block))
            return;
        if (m_socket && m_socket->state() == QAbstractSocket::ConnectedState)
            sendFrame(block);
        // without an open socket the block is discarded
    }
}

WebSocketService::StopOutcome WebSocketService::stopRecording(bool chatMode, const std::optional<QString> &requestID,
                                                              std::optional<qint64> clientTimestamp,
                                                              std::optional<qint64> recordedDurationMs,
                                                              std::optional<qint64> responseTimeoutMs,
                                                              const std::optional<TakeTranslation> &translation)
{
    if (!m_isRecording) {
        wsLog(QStringLiteral("stopRecording called but not recording — ignoring"));
        return StopOutcome::Ignored;
    }
    m_isRecording = false;
    const bool wasStreaming = m_isStreamingEnabled.exchange(false);
    const bool open = m_socket && m_socket->state() == QAbstractSocket::ConnectedState;

    if (!wasStreaming || m_hadDisconnectDuringRecording || m_droppedAudioDuringRecording || !open) {
        // The service never took the take, or its copy has holes. A stop would
        // make it answer with an empty or partial text; the take file is whole,
        // so the caller sends that over HTTP and the socket's take is abandoned.
        wsLog(
            QStringLiteral("Take not fully streamed (acknowledged: %1, lost: %2, dropped: %3) — sending it over HTTP")
                .arg(yesNo(wasStreaming), yesNo(m_hadDisconnectDuringRecording), yesNo(m_droppedAudioDuringRecording)));
        clearAudioBuffer();
        m_discardResponsesUntilNextStart = true;
        sendText(QJsonObject{{"type", "cancel"}, {"reason", "disconnect_http_fallback"}});
        return StopOutcome::HTTPFallbackRequired;
    }

    QJsonObject stop{{"type", "stop"}, {"chat_mode", chatMode}};
    if (requestID && !requestID->isEmpty())
        stop["request_id"] = *requestID;
    json::putOptional(stop, "client_timestamp", clientTimestamp);
    json::putOptional(stop, "recorded_duration_ms", recordedDurationMs);
    json::putOptional(stop, "response_timeout_ms", responseTimeoutMs);
    if (translation)
        stop["translate"] = translation->toJson();

    // Drain every queued frame first, ignoring the in-flight bound, so the stop
    // message follows the take's last frame on the wire.
    QByteArray block;
    while (takeOldestBlock(block))
        if (m_socket && m_socket->state() == QAbstractSocket::ConnectedState)
            sendFrame(block);
    sendText(stop);
    return StopOutcome::AwaitingSocketAnswer;
}

void WebSocketService::cancelRecording(const std::optional<QString> &reason, bool discardResponses)
{
    m_isRecording = false;
    m_isStreamingEnabled = false;
    clearAudioBuffer();
    if (discardResponses)
        m_discardResponsesUntilNextStart = true;
    QJsonObject cancel{{"type", "cancel"}};
    if (reason && !reason->isEmpty())
        cancel["reason"] = *reason;
    sendText(cancel);
}
