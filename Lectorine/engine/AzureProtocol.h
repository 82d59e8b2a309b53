#pragma once
// The cloud voice's socket protocol: the three text messages a synthesis
// sends, the frames it receives, the word marks made from the word
// boundaries, and the sentence a failed connection is told with.

#include "Lectorine/engine/AzureAudio.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QString>

#include <optional>

namespace azureprotocol {

inline const QString kOutputFormat = QStringLiteral("audio-24khz-48kbitrate-mono-mp3");

// "2026-01-01T09:00:00.000Z"
QString timestamp(const QDateTime &at);
// 32 upper-case hexadecimal digits.
QString newId();
QString configMessage(const QString &timestamp, const QString &osVersion);
QString contextMessage(const QString &requestId, const QString &timestamp);
QString ssmlMessage(const QString &requestId, const QString &timestamp, const QString &ssml);
QString escapeText(const QString &text);
QString ssml(const QString &text, const QString &voiceName);

// Header lines: names trimmed and lower-cased, values trimmed; the later wins.
QHash<QString, QString> parseHeaders(const QString &text);

struct Frame {
    QString path; // lower-cased
    QByteArray payload;
};
// None when it is shorter than its header says.
std::optional<Frame> parseBinary(const QByteArray &message);
struct TextMessage {
    QString path; // lower-cased
    QString body;
};
TextMessage parseText(const QString &message);
// The items of an "audio.metadata" body's "Metadata" array; none for any other shape.
QJsonArray metadataItems(const QString &body);
// Word boundaries (offsets in 100 ns) to marks of the text's words.
QList<AzureMark> marks(const QString &text, const QJsonArray &items);

// The sentence for a failed connection: the close reason, else the
// handshake's HTTP status, else the socket's own description.
QString failureMessage(const QString &closeReason, std::optional<int> handshakeStatus, const QString &region,
                       const QString &errorDescription);
// The HTTP status of a refused handshake, as the socket's error text names it.
std::optional<int> handshakeStatus(const QString &errorString);

} // namespace azureprotocol
