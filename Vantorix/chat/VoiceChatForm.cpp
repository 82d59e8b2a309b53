#include "chat/VoiceChatForm.h"

#include "pipeline/HTTPTranscriptionRequest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace voicechat {

QString chatContext(const QString &customPrompt)
{
    return customPrompt.isEmpty() ? kDefaultChatContext : customPrompt;
}

QByteArray chatMessagesJSON(const QString &context, const QList<ChatMessage> &history)
{
    QJsonArray messages{
        QJsonObject{{QStringLiteral("role"), QStringLiteral("system")}, {QStringLiteral("content"), context}}};
    for (const ChatMessage &m : history)
        messages.append(m.toJson());
    return QJsonDocument(messages).toJson(QJsonDocument::Compact);
}

QList<QPair<QString, QString>> formParts(const Fields &f)
{
    const auto truth = [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); };
    QList<QPair<QString, QString>> parts;
    parts.append({QStringLiteral("device_id"), f.deviceId});
    parts.append({QStringLiteral("request_id"), f.requestId});
    parts.append({QStringLiteral("model"), f.model});
    parts.append(
        {QStringLiteral("language"), f.translationEnabled ? f.selectedTranslationLanguage : f.selectedLanguage});
    if (!f.translationEnabled && !f.dictationLanguages.isEmpty())
        parts.append({QStringLiteral("languages"), f.dictationLanguages.join(QLatin1Char(','))});
    parts.append({QStringLiteral("keep_filler_words"), truth(f.keepFillerWords)});
    parts.append({QStringLiteral("active_app"), f.activeApp});
    if (!f.prompt.isEmpty())
        parts.append({QStringLiteral("prompt"), f.prompt});
    if (!f.dictionaryJSON.isEmpty())
        parts.append({QStringLiteral("dictionary"), f.dictionaryJSON});
    if (f.retryCount > 0) {
        parts.append({QStringLiteral("attempt_number"), QString::number(f.retryCount + 1)});
        parts.append({QStringLiteral("is_retry"), QStringLiteral("true")});
        if (f.retryTrigger && !f.retryTrigger->isEmpty())
            parts.append({QStringLiteral("retry_trigger"), *f.retryTrigger});
    }
    const QString context = chatContext(f.customPrompt);
    parts.append({QStringLiteral("chat_mode"), QStringLiteral("true")});
    parts.append({QStringLiteral("enable_functions"), truth(f.enableFunctions)});
    parts.append({QStringLiteral("chat_model"), f.chatModel});
    parts.append({QStringLiteral("chat_context"), context});
    parts.append({QStringLiteral("chat_messages"), QString::fromUtf8(chatMessagesJSON(context, f.history))});
    return parts;
}

QByteArray formBody(const QString &boundary, const Fields &fields, const QByteArray &audio)
{
    MultipartFormBuilder form(boundary);
    for (const auto &part : formParts(fields))
        form.addText(part.first, part.second);
    form.addFile(QStringLiteral("audio_file"), QStringLiteral("audio.wav"), QStringLiteral("audio/wav"), audio);
    return form.finish();
}

} // namespace voicechat
