#include "Lectorine/engine/AzureProtocol.h"

#include "Lectorine/interface/core/ScreenWords.h"
#include "Lectorine/engine/MicrosoftVoices.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUuid>

namespace azureprotocol {

namespace {

QString frameOf(const QStringList &headers, const QString &body)
{
    return headers.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n\r\n") + body;
}

QString trimBlanks(const QString &s)
{
    qsizetype a = 0;
    qsizetype b = s.size();
    while (a < b && (s.at(a) == QLatin1Char(' ') || s.at(a) == QLatin1Char('\t')))
        ++a;
    while (b > a && (s.at(b - 1) == QLatin1Char(' ') || s.at(b - 1) == QLatin1Char('\t')))
        --b;
    return s.mid(a, b - a);
}

} // namespace

QString timestamp(const QDateTime &at)
{
    return at.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

QString newId()
{
    return QUuid::createUuid().toString(QUuid::Id128).toUpper();
}

QString configMessage(const QString &ts, const QString &osVersion)
{
    const QString body = QStringLiteral("{\"context\":{\"system\":{\"name\":\"Vantorix\",\"version\":\"1\","
                                        "\"build\":\"Linux\",\"lang\":\"Qt\"},\"os\":{\"platform\":\"Linux\","
                                        "\"name\":\"Linux\",\"version\":\"")
        + osVersion + QStringLiteral("\"}}}");
    return frameOf({QStringLiteral("Path:speech.config"), QStringLiteral("X-Timestamp:") + ts,
                    QStringLiteral("Content-Type:application/json")},
                   body);
}

QString contextMessage(const QString &requestId, const QString &ts)
{
    const QString body = QStringLiteral(
        "{\"synthesis\":{\"audio\":{\"metadataOptions\":{\"bookmarkEnabled\":false,\"punctuationBoundaryEnabled\":"
        "false,\"sentenceBoundaryEnabled\":false,\"sessionEndEnabled\":true,\"visemeEnabled\":false,"
        "\"wordBoundaryEnabled\":true},\"outputFormat\":\"audio-24khz-48kbitrate-mono-mp3\"},\"language\":{"
        "\"autoDetection\":false}}}");
    return frameOf({QStringLiteral("Path:synthesis.context"), QStringLiteral("X-RequestId:") + requestId,
                    QStringLiteral("X-Timestamp:") + ts, QStringLiteral("Content-Type:application/json")},
                   body);
}

QString ssmlMessage(const QString &requestId, const QString &ts, const QString &ssmlText)
{
    return frameOf({QStringLiteral("Path:ssml"), QStringLiteral("X-RequestId:") + requestId,
                    QStringLiteral("X-Timestamp:") + ts, QStringLiteral("Content-Type:application/ssml+xml")},
                   ssmlText);
}

QString escapeText(const QString &text)
{
    QString s = text;
    s.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    s.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    s.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    s.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    s.replace(QLatin1Char('\''), QStringLiteral("&apos;"));
    return s;
}

QString ssml(const QString &text, const QString &voiceName)
{
    return QStringLiteral("<speak version='1.0' xmlns='http:"
                          "//www.w3.org/2001/10/synthesis' xml:lang='")
        + microsoftvoices::locale(voiceName) + QStringLiteral("'><voice name='") + voiceName + QStringLiteral("'>")
        + escapeText(text) + QStringLiteral("</voice></speak>");
}

QHash<QString, QString> parseHeaders(const QString &text)
{
    QHash<QString, QString> headers;
    for (const QString &line : text.split(QStringLiteral("\r\n"))) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        headers.insert(trimBlanks(line.left(colon)).toLower(), trimBlanks(line.mid(colon + 1)));
    }
    return headers;
}

std::optional<Frame> parseBinary(const QByteArray &message)
{
    if (message.size() < 2)
        return std::nullopt;
    const int n = (quint8(message.at(0)) << 8) | quint8(message.at(1));
    if (message.size() < n + 2)
        return std::nullopt;
    const QHash<QString, QString> headers = parseHeaders(QString::fromUtf8(message.mid(2, n)));
    return Frame{headers.value(QStringLiteral("path")).toLower(), message.mid(2 + n)};
}

TextMessage parseText(const QString &message)
{
    const qsizetype blank = message.indexOf(QStringLiteral("\r\n\r\n"));
    const QString head = blank < 0 ? message : message.left(blank);
    const QString body = blank < 0 ? QString() : message.mid(blank + 4);
    return TextMessage{parseHeaders(head).value(QStringLiteral("path")).toLower(), body};
}

QJsonArray metadataItems(const QString &body)
{
    const QJsonDocument doc = QJsonDocument::fromJson(body.toUtf8());
    if (!doc.isObject())
        return {};
    const QJsonValue metadata = doc.object().value(QStringLiteral("Metadata"));
    if (!metadata.isArray())
        return {};
    const QJsonArray items = metadata.toArray();
    for (const QJsonValue &item : items)
        if (!item.isObject())
            return {};
    return items;
}

QList<AzureMark> marks(const QString &text, const QJsonArray &items)
{
    // Boundaries come in the text's order: each is looked for a short way
    // past the one before, and the word it starts in is found by moving on
    // from the last one, so the cost is items plus words.
    constexpr qsizetype kSearchWindow = 1024;
    const QList<WordRange> words = screenwords::ranges(text);
    QList<AzureMark> out;
    qsizetype cursor = 0;
    qsizetype word = -1;
    for (const QJsonValue &value : items) {
        const QJsonObject item = value.toObject();
        if (item.value(QStringLiteral("Type")).toString() != QLatin1String("WordBoundary"))
            continue;
        const QJsonValue data = item.value(QStringLiteral("Data"));
        if (!data.isObject())
            continue;
        const QJsonValue textValue = data.toObject().value(QStringLiteral("text"));
        const QJsonValue offset = data.toObject().value(QStringLiteral("Offset"));
        if (!textValue.isObject() || !offset.isDouble())
            continue;
        const QJsonValue spokenValue = textValue.toObject().value(QStringLiteral("Text"));
        const QString spoken = spokenValue.toString();
        if (!spokenValue.isString() || spoken.isEmpty() || spoken.size() > kSearchWindow)
            continue;
        const QStringView ahead = QStringView(text).mid(cursor, kSearchWindow + spoken.size());
        const qsizetype found = ahead.indexOf(spoken, 0, Qt::CaseSensitive);
        if (found < 0)
            continue;
        const qsizetype at = cursor + found;
        cursor = at + spoken.size();
        while (word + 1 < words.size() && words[word + 1].location <= at)
            ++word;
        if (word < 0)
            continue;
        if (out.isEmpty() || out.last().word != int(word))
            out.append(AzureMark{offset.toDouble() / 10000.0, int(word)});
    }
    return out;
}

QString failureMessage(const QString &closeReason, std::optional<int> handshake, const QString &region,
                       const QString &errorDescription)
{
    if (!closeReason.isEmpty())
        return QStringLiteral("Azure Speech stopped: ") + closeReason;
    if (handshake) {
        if (*handshake == 401 || *handshake == 403)
            return QStringLiteral("Azure rejected the saved key for the region ") + region + QLatin1Char('.');
        return QStringLiteral("Azure Speech refused the connection (") + QString::number(*handshake)
            + QStringLiteral(").");
    }
    return QStringLiteral("Azure Speech could not connect: ") + errorDescription;
}

std::optional<int> handshakeStatus(const QString &errorString)
{
    static const QRegularExpression status(QStringLiteral("status code:?\\s*(\\d{3})"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = status.match(errorString);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1).toInt();
}

} // namespace azureprotocol
