#pragma once
// The multipart request of a spoken chat message ("/vantorix/transcribe" with
// "chat_mode" "true"): the dictation fields, the retry fields, the chat fields
// and the take's audio, in wire order.

#include "foundation/ChatMessage.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace voicechat {

inline const QString kDefaultChatContext = QStringLiteral(
    "You are a helpful assistant. Provide concise and accurate responses.");

struct Fields {
    QString deviceId;
    QString requestId; // upper-case UUID, as the header
    QString model;
    bool translationEnabled = false;
    QString selectedTranslationLanguage;
    QString selectedLanguage;
    QStringList dictationLanguages;
    bool keepFillerWords = false;
    QString activeApp;
    QString prompt;
    QString dictionaryJSON;
    int retryCount = 0;
    std::optional<QString> retryTrigger;
    bool enableFunctions = true;
    QString chatModel;
    QString customPrompt;
    QList<ChatMessage> history;
};

// The system message's text: the custom prompt, else the default context.
QString chatContext(const QString &customPrompt);
// [{"role":"system","content":context}, then the history, oldest first], compact.
QByteArray chatMessagesJSON(const QString &context, const QList<ChatMessage> &history);
// The text parts, in wire order ("audio_file" follows them).
QList<QPair<QString, QString>> formParts(const Fields &fields);
// The whole body: the text parts, then the audio as "audio.wav".
QByteArray formBody(const QString &boundary, const Fields &fields, const QByteArray &audio);

} // namespace voicechat
