#pragma once
// Records of "/vantorix/chat": the request, the whole answer and one event of
// the streamed answer.

#include "foundation/FunctionCall.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

struct ChatRequestMessage {
    QString role;
    QString content;

    static ChatRequestMessage fromJson(const QJsonObject &o);
    QJsonObject toJson() const;
    bool operator==(const ChatRequestMessage &) const = default;
};

struct ChatRequest {
    QString message;
    QString model;
    bool enable_functions = false;
    QString device_id;
    std::optional<QString> request_id;
    std::optional<QList<ChatRequestMessage>> messages;

    static ChatRequest fromJson(const QJsonObject &o);
    QJsonObject toJson() const;
    bool operator==(const ChatRequest &) const = default;
};

struct ChatResponse {
    QString response;
    std::optional<QList<FunctionCall>> function_calls;
    std::optional<bool> has_function_calls;

    static ChatResponse fromJson(const QJsonObject &o);
    QJsonObject toJson() const;
};

struct ChatStreamEvent {
    std::optional<QString> delta;
    std::optional<bool> done;
    std::optional<QString> error;
    std::optional<bool> has_function_calls;

    static ChatStreamEvent fromJson(const QJsonObject &o);
    QJsonObject toJson() const;
    bool operator==(const ChatStreamEvent &) const = default;
};
