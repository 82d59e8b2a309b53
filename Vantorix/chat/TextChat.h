#pragma once
// A typed chat message to the service ("/vantorix/chat") and its answer: the
// conversation's last five messages go with it after the system message, the
// answer and the functions the service ran join the take's views and the
// conversation, and nothing of it is typed into another application (the
// decision is made per message, when it is sent). The status code is not
// read: the body alone decides. No telemetry is sent.

#include "pipeline/ChatTakeOutcome.h"
#include "pipeline/HTTPTranscriptionAnswer.h"

#include "foundation/ChatMessage.h"

#include <QCoroTask>

#include <QJsonObject>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <functional>

class ContentViewModel;

class TextChat : public QObject {
    Q_OBJECT
public:
    // A chat reply's body is read up to this many bytes; a larger one is
    // refused before it is parsed.
    static constexpr qint64 kMaxReplyBytes = 1024 * 1024;
    struct Sources {
        std::function<bool()> isSignedIn;
        // Throws when no request can be made.
        std::function<QNetworkRequest(const QString &path, const QString &method)> authorizedRequest;
        // Sends the body; the answer's status and body, or the transport error's text.
        std::function<QCoro::Task<HTTPAnswerInput>(QNetworkRequest request, QByteArray body)> post;
        std::function<QString()> deviceID;
        std::function<QString()> defaultChatModel;
    };

    TextChat(ContentViewModel &viewModel, Sources sources, QObject *parent = nullptr);

    // A typed message; an empty text does nothing.
    void sendChatMessage(const QString &text);

    // The request body: "message", "device_id", "request_id", "messages"
    // (the system message first), "model", "context", "enable_functions".
    static QJsonObject requestBody(const QString &message, const QString &deviceId, const QString &requestId,
                                   const QString &systemPrompt, const QList<ChatMessage> &history, const QString &model,
                                   bool enableFunctions);
    static ChatTakeOutcome classifyReply(const HTTPAnswerInput &reply);

private:
    QCoro::Task<> send(QNetworkRequest request, QByteArray body);

    ContentViewModel &m_vm;
    Sources m_sources;
};
