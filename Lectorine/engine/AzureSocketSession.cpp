#include "Lectorine/engine/AzureSocketSession.h"

#include "Lectorine/engine/AzureProtocol.h"

AzureSocketSession::AzureSocketSession(QString region, QObject *parent) : QObject(parent), m_region(std::move(region))
{
    m_socket.setMaxAllowedIncomingMessageSize(quint64(kMaxMessageBytes));
    m_socket.setMaxAllowedIncomingFrameSize(quint64(kMaxMessageBytes));
    connect(&m_socket, &QWebSocket::connected, this, [this] {
        m_connected = true;
        for (const QString &message : std::as_const(m_messages))
            m_socket.sendTextMessage(message);
    });
    connect(&m_socket, &QWebSocket::binaryMessageReceived, this, [this](const QByteArray &message) {
        Q_EMIT received();
        if (const std::optional<azureprotocol::Frame> frame = azureprotocol::parseBinary(message);
            frame && frame->path == QLatin1String("audio")) {
            if (m_audio.size() + frame->payload.size() > kMaxTurnAudioBytes) {
                finish(Outcome::Failed, kTooMuchText);
                return;
            }
            m_audio += frame->payload;
        }
    });
    connect(&m_socket, &QWebSocket::textMessageReceived, this, [this](const QString &message) {
        Q_EMIT received();
        const azureprotocol::TextMessage text = azureprotocol::parseText(message);
        if (text.path == QLatin1String("audio.metadata")) {
            for (const QJsonValue &item : azureprotocol::metadataItems(text.body)) {
                if (m_metadata.size() >= kMaxTurnMarks) {
                    finish(Outcome::Failed, kTooMuchText);
                    return;
                }
                m_metadata.append(item);
            }
        } else if (text.path == QLatin1String("turn.end")) {
            finish(Outcome::TurnEnded);
        }
    });
    connect(&m_socket, &QWebSocket::disconnected, this, &AzureSocketSession::failFromSocket);
    connect(&m_socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this,
            &AzureSocketSession::failFromSocket);
}

void AzureSocketSession::start(const QNetworkRequest &request, const QStringList &messages)
{
    m_messages = messages;
    m_socket.open(request);
}

void AzureSocketSession::cancel()
{
    if (m_outcome != Outcome::Running)
        return;
    finish(Outcome::Cancelled);
}

void AzureSocketSession::timeOut()
{
    if (m_outcome != Outcome::Running)
        return;
    m_socket.close(QWebSocketProtocol::CloseCodeGoingAway);
    failFromSocket();
}

void AzureSocketSession::failFromSocket()
{
    if (m_outcome != Outcome::Running)
        return;
    const QString reason = m_socket.closeReason();
    // Qt names a refused handshake's HTTP status only in its error text; a
    // socket that was upgraded has no handshake status to tell.
    const std::optional<int> status = m_connected ? std::nullopt
                                                  : azureprotocol::handshakeStatus(m_socket.errorString());
    finish(Outcome::Failed, azureprotocol::failureMessage(reason, status, m_region, m_socket.errorString()));
}

void AzureSocketSession::finish(Outcome outcome, const QString &failure)
{
    m_outcome = outcome;
    m_failure = failure;
    m_socket.disconnect(this);
    const auto code = outcome == Outcome::Cancelled ? QWebSocketProtocol::CloseCodeGoingAway
                                                    : QWebSocketProtocol::CloseCodeNormal;
    m_socket.close(code);
    Q_EMIT done();
}

#include "moc_AzureSocketSession.cpp"
