#include "chatviews/views/AgentTreePanel.h"

#include "chatviews/AgentTree.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString nodeMark(AgentActivityNode::Status status)
{
    switch (status) {
    case AgentActivityNode::Status::Running:
        return QStringLiteral("◌");
    case AgentActivityNode::Status::Completed:
        return QStringLiteral("✓");
    case AgentActivityNode::Status::Failed:
        return QStringLiteral("!");
    }
    return {};
}

QLabel *treeLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

AgentTreePanel::AgentTreePanel(const QList<AgentActivityNode> &nodes, QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("agentTreePanel"));
    setStyleSheet(QStringLiteral("QFrame#agentTreePanel { background: palette(base); "
                                 "border: 1px solid rgba(36, 115, 242, 46); border-radius: 8px; }"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(10, 10, 10, 10);
    m_layout->setSpacing(6);
    auto *header = new QHBoxLayout;
    header->setSpacing(6);
    auto *title = treeLabel(QStringLiteral("Agents"), this);
    QFont bold = title->font();
    bold.setWeight(QFont::DemiBold);
    title->setFont(bold);
    m_caption = treeLabel(QString(), this);
    m_caption->setForegroundRole(QPalette::PlaceholderText);
    header->addWidget(title);
    header->addWidget(m_caption);
    header->addStretch(1);
    m_layout->addLayout(header);
    setNodes(nodes);
}

void AgentTreePanel::setNodes(const QList<AgentActivityNode> &nodes)
{
    m_nodes = nodes;
    rebuild();
}

int AgentTreePanel::indentOf(const QWidget *row)
{
    return row->property("indent").toInt();
}

void AgentTreePanel::toggle(const QString &nodeId)
{
    for (const AgentActivityNode &n : m_nodes) {
        if (n.id == nodeId && agenttree::hasDetails(n)) {
            if (!m_expanded.remove(nodeId))
                m_expanded.insert(nodeId);
            rebuild();
            return;
        }
    }
}

void AgentTreePanel::rebuild()
{
    m_caption->setText(agenttree::countCaption(m_nodes));
    qDeleteAll(m_rows);
    m_rows.clear();
    for (const agenttree::Row &r : agenttree::rows(m_nodes)) {
        const AgentActivityNode &node = m_nodes.at(r.index);
        const int indent = r.level * agenttree::kIndentPerLevel;
        auto *row = new QWidget(this);
        row->setProperty("indent", indent);
        row->setProperty("nodeId", node.id);
        auto *column = new QVBoxLayout(row);
        column->setContentsMargins(indent, 0, 0, 0);
        column->setSpacing(2);
        auto *button = new QPushButton(row);
        button->setFlat(true);
        auto *line = new QHBoxLayout(button);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(7);
        line->addWidget(treeLabel(nodeMark(node.status), button));
        auto *role = treeLabel(node.role, button);
        QFont bold = role->font();
        bold.setWeight(QFont::DemiBold);
        role->setFont(bold);
        line->addWidget(role);
        auto *status = treeLabel(agenttree::statusLine(node), button);
        status->setForegroundRole(QPalette::PlaceholderText);
        line->addWidget(status, 1);
        if (agenttree::hasDetails(node))
            line->addWidget(
                treeLabel(m_expanded.contains(node.id) ? QStringLiteral("˄") : QStringLiteral("˅"), button));
        button->setMinimumHeight(role->sizeHint().height() + 4);
        const QString id = node.id;
        connect(button, &QPushButton::clicked, this, [this, id] { toggle(id); });
        column->addWidget(button);
        if (m_expanded.contains(node.id)) {
            for (const QString &note : node.notes) {
                auto *n = treeLabel(note, row);
                n->setTextInteractionFlags(Qt::TextSelectableByMouse);
                n->setWordWrap(true);
                n->setContentsMargins(19, 0, 0, 0);
                column->addWidget(n);
            }
            if (node.summary && !node.summary->isEmpty()) {
                auto *s = treeLabel(*node.summary, row);
                s->setTextInteractionFlags(Qt::TextSelectableByMouse);
                s->setWordWrap(true);
                s->setContentsMargins(19, node.notes.isEmpty() ? 0 : 3, 0, 0);
                column->addWidget(s);
            }
        }
        m_layout->addWidget(row);
        m_rows.append(row);
    }
}

#include "moc_AgentTreePanel.cpp"
