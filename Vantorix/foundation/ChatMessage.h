#pragma once
// One turn of a conversation. Equal when id and content are equal.

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUuid>

struct ChatMessage {
    QUuid id = QUuid::createUuid();
    QString role; // "user" or "assistant"
    QString content;
    QDateTime timestamp = QDateTime::currentDateTime();

    ChatMessage() = default;
    ChatMessage(QString role, QString content) : role(std::move(role)), content(std::move(content)) {}

    // "role" and "content" required; a new id and the time of reading.
    static ChatMessage fromJson(const QJsonObject &object);
    QJsonObject toJson() const;

    friend bool operator==(const ChatMessage &a, const ChatMessage &b)
    {
        return a.id == b.id && a.content == b.content;
    }
};
