#pragma once
// One sub-agent of an agent turn, as the stream reports it.

#include <QString>
#include <QStringList>
#include <optional>

struct AgentActivityNode {
    enum class Status { Running, Completed, Failed };

    QString id;
    std::optional<QString> parentId; // none for a top-level agent
    int depth = 0;
    QString role;
    QString task;
    Status status = Status::Running;
    QStringList notes;
    std::optional<QString> summary;

    bool operator==(const AgentActivityNode &) const = default;
};
