#include "chatviews/AgentTree.h"

#include <QSet>

namespace agenttree {

QString countCaption(const QList<AgentActivityNode> &nodes)
{
    const auto running = std::count_if(nodes.cbegin(), nodes.cend(), [](const AgentActivityNode &n) {
        return n.status == AgentActivityNode::Status::Running;
    });
    QString caption = QStringLiteral("%1 total").arg(nodes.size());
    if (running > 0)
        caption += QStringLiteral(" · %1 running").arg(running);
    return caption;
}

namespace {

bool namesItself(const AgentActivityNode &node)
{
    return node.parentId && *node.parentId == node.id;
}

void addSubtree(const QList<AgentActivityNode> &nodes, int index, int level, QSet<int> &drawn, QList<Row> &out)
{
    if (drawn.contains(index) || level > kMaxLevels)
        return;
    drawn.insert(index);
    out.append({index, level});
    const QString &id = nodes.at(index).id;
    for (int i = 0; i < nodes.size(); ++i) {
        const AgentActivityNode &child = nodes.at(i);
        if (child.parentId && *child.parentId == id && !namesItself(child))
            addSubtree(nodes, i, level + 1, drawn, out);
    }
}

} // namespace

QList<Row> rows(const QList<AgentActivityNode> &nodes)
{
    QSet<QString> ids;
    for (const AgentActivityNode &n : nodes)
        ids.insert(n.id);
    QSet<int> drawn;
    QList<Row> out;
    for (int i = 0; i < nodes.size(); ++i) {
        const AgentActivityNode &n = nodes.at(i);
        const bool root = !n.parentId || !ids.contains(*n.parentId);
        if (root)
            addSubtree(nodes, i, 0, drawn, out);
    }
    return out;
}

QString statusLine(const AgentActivityNode &node)
{
    if (node.status == AgentActivityNode::Status::Running && !node.notes.isEmpty())
        return node.notes.last();
    return node.task;
}

bool hasDetails(const AgentActivityNode &node)
{
    return !node.notes.isEmpty() || (node.summary && !node.summary->isEmpty());
}

void apply(QList<AgentActivityNode> &nodes, const AgentEvent &event)
{
    const QString id = event.kind == AgentEvent::Kind::Started ? event.node.id : event.agentId;
    auto it = std::find_if(nodes.begin(), nodes.end(), [&id](const AgentActivityNode &n) { return n.id == id; });
    switch (event.kind) {
    case AgentEvent::Kind::Started:
        if (it != nodes.end())
            *it = event.node;
        else
            nodes.append(event.node);
        return;
    case AgentEvent::Kind::Ended:
        if (it == nodes.end())
            return;
        it->status = event.status;
        if (event.summary && !event.summary->isEmpty())
            it->summary = event.summary;
        return;
    case AgentEvent::Kind::Note:
        if (it != nodes.end())
            it->notes.append(event.note);
        return;
    }
}

} // namespace agenttree
