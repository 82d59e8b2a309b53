#pragma once
// A sub-agent report of an agent turn: one started, a note for one, or one ended.

#include "agent/core/AgentActivityNode.h"

struct AgentEvent {
    enum class Kind { Started, Note, Ended };

    Kind kind = Kind::Started;
    AgentActivityNode node; // Started
    QString agentId; // Note, Ended
    QString note; // Note
    AgentActivityNode::Status status = AgentActivityNode::Status::Completed; // Ended
    std::optional<QString> summary; // Ended

    bool operator==(const AgentEvent &) const = default;
};
