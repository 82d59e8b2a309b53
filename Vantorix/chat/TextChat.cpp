#include "chat/TextChat.h"

#include "chat/VoiceChatForm.h"
#include "chat/VoiceChatReply.h"

#include "pipeline/ContentViewModel.h"
#include "pipeline/DictationPreferences.h"

#include "foundation/DetachedTask.h"
#include "foundation/FileLog.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QUuid>

namespace {

ChatTakeOutcome typedChatFailure(QString logLine, QString text, bool clearsCalls = true)
{
    ChatTakeOutcome o;
    o.logLine = std::move(logLine);
    o.transcriptionText = std::move(text);
    o.statusLine = QStringLiteral("Chat completion failed");
    o.clearsFunctionCalls = clearsCalls;
    return o;
}

ChatTakeOutcome askToConnectForChat(bool completes)
{
    ChatTakeOutcome o;
    o.logLine = completes
        ? QStringLiteral("[ContentViewModel] ❌ User not authenticated, cannot perform chat completion")
        : QStringLiteral("[ContentViewModel] ❌ User not authenticated, cannot send chat message");
    o.statusLine = QStringLiteral("Please sign in to use chat");
    o.clearsFunctionCalls = false;
    o.completes = completes;
    o.upgrade = UpgradeWindowRequest{
        QStringLiteral("Please connect the Vantorix app on this computer to your web account to use chat features."),
        voicechat::connectPageURL(), std::nullopt, std::nullopt};
    return o;
}

} // namespace

TextChat::TextChat(ContentViewModel &viewModel, Sources sources, QObject *parent)
    : QObject(parent), m_vm(viewModel), m_sources(std::move(sources))
{}

QJsonObject TextChat::requestBody(const QString &message, const QString &deviceId, const QString &requestId,
                                  const QString &systemPrompt, const QList<ChatMessage> &history, const QString &model,
                                  bool enableFunctions)
{
    QJsonArray messages{
        QJsonObject{{QStringLiteral("role"), QStringLiteral("system")}, {QStringLiteral("content"), systemPrompt}}};
    for (const ChatMessage &m : history)
        messages.append(m.toJson());
    return QJsonObject{{QStringLiteral("message"), message},
                       {QStringLiteral("device_id"), deviceId},
                       {QStringLiteral("request_id"), requestId},
                       {QStringLiteral("messages"), messages},
                       {QStringLiteral("model"), model},
                       {QStringLiteral("context"), systemPrompt},
                       {QStringLiteral("enable_functions"), enableFunctions}};
}

ChatTakeOutcome TextChat::classifyReply(const HTTPAnswerInput &reply)
{
    if (reply.errorText)
        return typedChatFailure(QStringLiteral("[ContentViewModel] ❌ Chat completion error: %1").arg(*reply.errorText),
                                QStringLiteral("Error: ") + *reply.errorText, false);
    if (!reply.data || reply.data->isEmpty())
        return typedChatFailure(QStringLiteral("[ContentViewModel] ❌ No chat completion data received"),
                                QStringLiteral("No response received"), false);
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(*reply.data, &parse);
    if (parse.error != QJsonParseError::NoError)
        return typedChatFailure(
            QStringLiteral("[ContentViewModel] ❌ Chat JSON parsing error: %1").arg(parse.errorString()),
            QStringLiteral("Error parsing chat response: ") + parse.errorString());
    if (!doc.isObject())
        return typedChatFailure(QStringLiteral("[ContentViewModel] ❌ Invalid chat JSON response"),
                                QStringLiteral("Invalid JSON response"));
    const QJsonObject body = doc.object();
    const QJsonValue response = body.value(QStringLiteral("response"));
    if (response.isString() && !response.toString().isEmpty()) {
        ChatTakeOutcome o;
        o.answered = true;
        o.logLine = QStringLiteral("[ContentViewModel] 🤖 Chat completion successful");
        o.answer = response.toString();
        const QJsonValue flag = body.value(QStringLiteral("has_function_calls"));
        o.hasFunctionCalls = flag.isBool() && flag.toBool();
        if (o.hasFunctionCalls)
            o.functionCalls = voicechat::functionCallsOf(body.value(QStringLiteral("function_calls")).toArray());
        const QJsonValue command = body.value(QStringLiteral("recording_command"));
        if (command.isObject())
            o.recordingCommand = command.toObject().toVariantMap();
        return o;
    }
    const QJsonValue detail = body.value(QStringLiteral("detail"));
    if (detail.isString())
        return typedChatFailure(QStringLiteral("[ContentViewModel] ❌ Chat Backend Error: %1").arg(detail.toString()),
                                QStringLiteral("Error: ") + detail.toString());
    const QJsonValue error = body.value(QStringLiteral("error"));
    if (error.isObject()) {
        const QJsonValue message = error.toObject().value(QStringLiteral("message"));
        const QString text = message.isString() ? message.toString() : QStringLiteral("Unknown error");
        return typedChatFailure(QStringLiteral("[ContentViewModel] ❌ Chat API Error: %1").arg(text),
                                QStringLiteral("API Error: ") + text);
    }
    return typedChatFailure(QStringLiteral("[ContentViewModel] ❌ Unexpected chat response format"),
                            QStringLiteral("Failed to parse chat response"));
}

void TextChat::sendChatMessage(const QString &text)
{
    if (text.isEmpty())
        return;
    if (!m_sources.isSignedIn()) {
        m_vm.finishTypedChat(askToConnectForChat(false));
        return;
    }
    m_vm.beginTypedChat(text);
    QNetworkRequest request;
    try {
        request = m_sources.authorizedRequest(QStringLiteral("/vantorix/chat"), QStringLiteral("POST"));
    } catch (const std::exception &error) {
        ChatTakeOutcome o;
        o.logLine = QStringLiteral("[ContentViewModel] ❌ Failed to prepare authenticated chat request: %1")
                        .arg(QString::fromUtf8(error.what()));
        o.statusLine = QStringLiteral("Please sign in");
        o.clearsFunctionCalls = false;
        m_vm.finishTypedChat(o);
        return;
    }
    const QString requestId = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    request.setRawHeader("X-Vantorix-Request-Id", requestId.toUtf8());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setTransferTimeout(60000);
    const DictationPreferences &prefs = m_vm.preferences();
    const QList<ChatMessage> history = m_vm.conversationHistory();
    const QJsonObject body = requestBody(text, m_sources.deviceID(), requestId,
                                         voicechat::chatContext(prefs.customPrompt()), history,
                                         m_sources.defaultChatModel(), prefs.enableFunctions());
    verboseLog(QStringLiteral("[ContentViewModel] 🤖 Sending chat completion request with message: %1").arg(text));
    verboseLog(QStringLiteral("[ContentViewModel] 💬 Conversation history contains %1 messages").arg(history.size()));
    verboseLog(QStringLiteral("[ContentViewModel] 📤 Sending %1 messages to API (including system message)")
                   .arg(history.size() + 1));
    startDetached(send(request, QJsonDocument(body).toJson(QJsonDocument::Compact)), QStringLiteral("[TextChat] send"));
}

QCoro::Task<> TextChat::send(QNetworkRequest request, QByteArray body)
{
    QPointer<TextChat> self(this);
    const HTTPAnswerInput reply = co_await m_sources.post(std::move(request), std::move(body));
    if (!self)
        co_return;
    verboseLog(QStringLiteral("[ContentViewModel] 🔄 Chat completion response received"));
    m_vm.finishTypedChat(classifyReply(reply));
}

#include "moc_TextChat.cpp"
