#pragma once
// The sub-agents of an agent reply: a header that counts them ("Agents",
// "5 total · 2 running") and one row per drawn node, indented 14 per level
// (chatviews/AgentTree.h decides which and where). A row with notes or a
// summary opens on a click.

#include "agent/core/AgentActivityNode.h"

#include <QFrame>
#include <QSet>

class QLabel;
class QVBoxLayout;

class AgentTreePanel : public QFrame {
    Q_OBJECT
public:
    explicit AgentTreePanel(const QList<AgentActivityNode> &nodes, QWidget *parent = nullptr);

    void setNodes(const QList<AgentActivityNode> &nodes);
    QLabel *caption() const { return m_caption; }
    // The rows drawn, in order, with their indent.
    QList<QWidget *> rows() const { return m_rows; }
    static int indentOf(const QWidget *row);
    // Opens or closes the row of a node with notes or a summary.
    void toggle(const QString &nodeId);

private:
    void rebuild();

    QList<AgentActivityNode> m_nodes;
    QSet<QString> m_expanded;
    QLabel *m_caption = nullptr;
    QVBoxLayout *m_layout = nullptr;
    QList<QWidget *> m_rows;
};
