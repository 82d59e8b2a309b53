#pragma once
// The sub-agents of an agent reply as a tree: the header's count, which
// nodes are drawn at which level, what each row's status line says, and how
// the run's events change the reply's list. The tree follows parentId alone:
// a node whose parent is unknown is a root, one that names itself is never
// drawn. Ids come from the stream, so every node is drawn at most once and
// the depth is bounded whatever the ids say.

#include "agent/core/AgentActivityNode.h"
#include "agent/core/AgentEvent.h"

#include <QList>
#include <QString>

namespace agenttree {

inline constexpr int kIndentPerLevel = 14;
inline constexpr int kMaxLevels = 12;

struct Row {
    int index = 0; // into the node list
    int level = 0; // 0 for a root
    bool operator==(const Row &) const = default;
};

// "5 total", "5 total · 2 running".
QString countCaption(const QList<AgentActivityNode> &nodes);
// The rows in drawing order: each root in list order, its children under it.
QList<Row> rows(const QList<AgentActivityNode> &nodes);
// The last note while running, else the task; empty for none.
QString statusLine(const AgentActivityNode &node);
// Notes or a summary to open.
bool hasDetails(const AgentActivityNode &node);
// Files one event of the run under the reply's list.
void apply(QList<AgentActivityNode> &nodes, const AgentEvent &event);

} // namespace agenttree
