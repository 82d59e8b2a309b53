#pragma once
// One tool call of an agent turn, and how it is presented: what the tool is
// doing, its icon and the one detail of its input worth showing.

#include <QJsonObject>
#include <QString>
#include <optional>

struct AgentToolCall {
    // Unfinished: the turn went on or ended without the tool's end (nothing
    // says it ran, nor what it gave).
    enum class Status { Pending, Executing, Completed, Failed, Unfinished };

    QString id; // the server's tool-use id, or a generated one
    QString name;
    QJsonObject input;
    Status status = Status::Pending;
    std::optional<QString> result;

    bool operator==(const AgentToolCall &) const = default;

    QString actionLabel() const;
    // The icon's name in the program's icon set (the tool table's names).
    QString iconName() const;
    // The first non-empty string of path, file, command, pattern, query, url or
    // folder members; empty when none has one.
    QString detail() const;
    bool isRunning() const { return status == Status::Pending || status == Status::Executing; }
};
