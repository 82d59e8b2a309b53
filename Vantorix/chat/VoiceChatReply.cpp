#include "chat/VoiceChatReply.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace voicechat {

namespace {

ChatTakeOutcome chatFailure(QString logLine, QString errorMessage, QString transcriptionText, QString statusLine)
{
    ChatTakeOutcome o;
    o.logLine = std::move(logLine);
    o.errorMessage = std::move(errorMessage);
    o.transcriptionText = std::move(transcriptionText);
    o.statusLine = std::move(statusLine);
    return o;
}

std::optional<QJsonObject> detailObjectOf(const std::optional<QByteArray> &data)
{
    if (!data)
        return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(*data);
    if (!doc.isObject())
        return std::nullopt;
    const QJsonValue detail = doc.object().value(QStringLiteral("detail"));
    if (!detail.isObject())
        return std::nullopt;
    return detail.toObject();
}

std::optional<qint64> integerOf(const QJsonObject &o, const QString &key)
{
    const QJsonValue v = o.value(key);
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    if (d != double(qint64(d)))
        return std::nullopt;
    return qint64(d);
}

std::optional<QString> stringOf(const QJsonObject &o, const QString &key)
{
    const QJsonValue v = o.value(key);
    return v.isString() ? std::optional<QString>(v.toString()) : std::nullopt;
}

ChatTakeOutcome quota(const std::optional<QByteArray> &data)
{
    const QString log = QStringLiteral("[ContentViewModel] ❌ Quota exceeded (429)");
    const auto detail = detailObjectOf(data);
    const auto message = detail ? stringOf(*detail, QStringLiteral("message")) : std::nullopt;
    if (message) {
        ChatTakeOutcome o = chatFailure(log, *message, QStringLiteral("Quota exceeded"),
                                        QStringLiteral("Daily limit reached"));
        const auto url = stringOf(*detail, QStringLiteral("upgrade_url"));
        const auto safe = url ? httpanswer::safeUpgradeURL(*url) : std::nullopt;
        o.upgrade = UpgradeWindowRequest{*message, safe.value_or(pricingPageURL()),
                                         integerOf(*detail, QStringLiteral("current_usage")),
                                         integerOf(*detail, QStringLiteral("limit"))};
        return o;
    }
    ChatTakeOutcome o = chatFailure(log, QStringLiteral("Daily limit reached"), QStringLiteral("Daily limit reached"),
                                    QStringLiteral("Quota exceeded"));
    o.upgrade = UpgradeWindowRequest{
        QStringLiteral("Daily limit reached. Upgrade to premium for unlimited transcriptions!"), pricingPageURL(),
        std::nullopt, std::nullopt};
    return o;
}

ChatTakeOutcome signIn(const std::optional<QByteArray> &data)
{
    const QString log = QStringLiteral("[ContentViewModel] ❌ Authentication required (401)");
    const auto detail = detailObjectOf(data);
    const auto message = detail ? stringOf(*detail, QStringLiteral("message")) : std::nullopt;
    const auto url = detail ? stringOf(*detail, QStringLiteral("upgrade_url")) : std::nullopt;
    if (message && url) {
        ChatTakeOutcome o = chatFailure(log, *message, QStringLiteral("Authentication required"),
                                        QStringLiteral("Login required"));
        o.upgrade = UpgradeWindowRequest{*message, httpanswer::safeUpgradeURL(*url).value_or(connectPageURL()),
                                         std::nullopt, std::nullopt};
        return o;
    }
    ChatTakeOutcome o = chatFailure(log, QStringLiteral("Authentication required"),
                                    QStringLiteral("Authentication required"), QStringLiteral("Login required"));
    o.upgrade = UpgradeWindowRequest{
        QStringLiteral("Please connect the Vantorix app on this computer to your web account at ") + connectPageURL(),
        connectPageURL(), std::nullopt, std::nullopt};
    return o;
}

} // namespace

QString pricingPageURL()
{
    return httpanswer::webPageURL(QStringLiteral("/vantorix/pricing"));
}

QString connectPageURL()
{
    return httpanswer::webPageURL(QStringLiteral("/vantorix/connect"));
}

QList<FunctionCall> functionCallsOf(const QJsonArray &calls)
{
    QList<FunctionCall> out;
    for (const QJsonValue &item : calls) {
        const QJsonObject o = item.toObject();
        if (!item.isObject() || !o.value(QStringLiteral("name")).isString()
            || !o.value(QStringLiteral("arguments")).isObject() || !o.value(QStringLiteral("result")).isString()
            || !o.value(QStringLiteral("status")).isString())
            continue;
        out.append(FunctionCall::fromJson(o));
    }
    return out;
}

ChatTakeOutcome classifyReply(const HTTPAnswerInput &reply)
{
    if (reply.errorText)
        return chatFailure(
            QStringLiteral("[ContentViewModel] ❌ Transcription error for chat: %1").arg(*reply.errorText),
            *reply.errorText, QStringLiteral("Error: ") + *reply.errorText, QStringLiteral("Chat completion failed"));
    if (!reply.isHTTP)
        return chatFailure(QStringLiteral("[ContentViewModel] ❌ Invalid response type"),
                           QStringLiteral("Invalid response"), QStringLiteral("Invalid response"),
                           QStringLiteral("Network error"));
    if (reply.status == 429)
        return quota(reply.data);
    if (reply.status == 401)
        return signIn(reply.data);
    if (reply.status != 200) {
        const QString text = QStringLiteral("Server error (%1)").arg(reply.status);
        return chatFailure(QStringLiteral("[ContentViewModel] ❌ HTTP Error: %1").arg(reply.status), text, text,
                           QStringLiteral("Server error"));
    }
    if (!reply.data || reply.data->isEmpty())
        return chatFailure(QStringLiteral("[ContentViewModel] ❌ No data received"), QStringLiteral("No data received"),
                           QStringLiteral("No data received"), QStringLiteral("Chat completion failed"));
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(*reply.data, &parse);
    ChatTakeOutcome unusable;
    if (parse.error != QJsonParseError::NoError) {
        unusable = chatFailure(
            QStringLiteral("[ContentViewModel] ❌ Transcription JSON parsing error: %1").arg(parse.errorString()),
            parse.errorString(), QStringLiteral("Error parsing transcription: ") + parse.errorString(),
            QStringLiteral("Chat completion failed"));
    } else if (!doc.isObject()) {
        unusable = chatFailure(QStringLiteral("[ContentViewModel] ❌ Invalid transcription JSON"),
                               QStringLiteral("Invalid response format"), QStringLiteral("Invalid response format"),
                               QStringLiteral("Chat completion failed"));
    } else {
        const QJsonObject body = doc.object();
        const QJsonValue text = body.value(QStringLiteral("text"));
        const QJsonValue chat = body.value(QStringLiteral("chat_response"));
        if (!text.isString() || text.toString().isEmpty()) {
            unusable = chatFailure(QStringLiteral("[ContentViewModel] ❌ Empty transcription for chat"),
                                   QStringLiteral("Empty transcription"), QStringLiteral("No speech detected"),
                                   QStringLiteral("Chat completion failed"));
        } else if (!chat.isString() || chat.toString().isEmpty()) {
            unusable = chatFailure(
                QStringLiteral("[ContentViewModel] ⚠️ No chat response in transcription response"),
                QStringLiteral("Chat response missing"), text.toString(),
                QStringLiteral("Transcription complete (chat response missing)"));
            unusable.transcript = text.toString();
        } else {
            ChatTakeOutcome o;
            o.answered = true;
            o.transcript = text.toString();
            o.answer = chat.toString();
            const QJsonValue flag = body.value(QStringLiteral("has_function_calls"));
            o.hasFunctionCalls = flag.isBool() && flag.toBool();
            if (o.hasFunctionCalls)
                o.functionCalls = functionCallsOf(body.value(QStringLiteral("function_calls")).toArray());
            const QJsonValue command = body.value(QStringLiteral("recording_command"));
            if (command.isObject())
                o.recordingCommand = command.toObject().toVariantMap();
            return o;
        }
    }
    unusable.deleteTakeFile = true;
    return unusable;
}

ChatTakeOutcome requestNotPrepared(const QString &description)
{
    ChatTakeOutcome o;
    o.logLine = QStringLiteral(
                    "[ContentViewModel] ❌ Failed to prepare authenticated transcription request for chat: %1")
                    .arg(description);
    o.errorMessage = description;
    o.statusLine = QStringLiteral("Please sign in");
    return o;
}

ChatTakeOutcome takeFileUnreadable(const QString &description)
{
    ChatTakeOutcome o;
    o.logLine = QStringLiteral("[ContentViewModel] Error reading audio file for chat: ") + description;
    o.errorMessage = description;
    o.transcriptionText = QStringLiteral("Error reading audio file");
    o.statusLine = QStringLiteral("Chat completion failed");
    return o;
}

} // namespace voicechat
