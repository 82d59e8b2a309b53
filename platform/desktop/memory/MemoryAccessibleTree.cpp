#include "platform/desktop/memory/MemoryAccessibleTree.h"

MemoryAccessibleTree::NodePtr MemoryAccessibleTree::addWindow(qint64 pid, QMap<QString, QString> attributes)
{
    auto node = std::make_shared<Node>();
    node->pid = pid;
    node->attributes = std::move(attributes);
    if (!node->attributes.contains(QStringLiteral("AXRole")))
        node->attributes.insert(QStringLiteral("AXRole"), QStringLiteral("AXWindow"));
    m_windows[pid].append(node);
    return node;
}

MemoryAccessibleTree::NodePtr MemoryAccessibleTree::addChild(const NodePtr &parent, QMap<QString, QString> attributes)
{
    auto node = std::make_shared<Node>();
    node->pid = parent->pid;
    node->attributes = std::move(attributes);
    node->parent = parent;
    parent->children.append(node);
    return node;
}

void MemoryAccessibleTree::setFocus(qint64 pid, const NodePtr &element, const NodePtr &window)
{
    m_focus.insert(pid, {element, window});
}

void MemoryAccessibleTree::clear()
{
    m_windows.clear();
    m_unreadable.clear();
    m_focus.clear();
    m_stalled = false;
    reads = 0;
}

const MemoryAccessibleTree::Node *MemoryAccessibleTree::reached(const NodeRef &node)
{
    ++reads;
    auto *n = dynamic_cast<const Node *>(node.get());
    if (n && n->stalls) {
        m_stalled = true;
        return nullptr;
    }
    return n;
}

std::optional<QList<NodeRef>> MemoryAccessibleTree::windows(qint64 pid)
{
    ++reads;
    m_stalled = false;
    if (m_unreadable.contains(pid) || !m_windows.contains(pid))
        return std::nullopt;
    QList<NodeRef> out;
    for (const NodePtr &w : m_windows.value(pid))
        out.append(w);
    return out;
}

std::optional<QString> MemoryAccessibleTree::text(const NodeRef &node, const QString &attribute)
{
    const Node *n = reached(node);
    if (!n)
        return std::nullopt;
    if (n->secure && (attribute == QLatin1String("AXValue") || attribute == QLatin1String("AXSelectedText")))
        return std::nullopt;
    const auto it = n->attributes.constFind(attribute);
    if (it == n->attributes.cend())
        return std::nullopt;
    return *it;
}

std::optional<QList<NodeRef>> MemoryAccessibleTree::children(const NodeRef &node)
{
    const Node *n = reached(node);
    if (!n || !n->childrenReadable)
        return std::nullopt;
    QList<NodeRef> out;
    for (const NodePtr &c : n->children)
        out.append(c);
    return out;
}

NodeRef MemoryAccessibleTree::parent(const NodeRef &node)
{
    const Node *n = reached(node);
    if (!n)
        return {};
    return n->parent.lock();
}

NodeRef MemoryAccessibleTree::focusedElement(qint64 pid)
{
    ++reads;
    return m_focus.value(pid).first;
}

NodeRef MemoryAccessibleTree::focusedWindow(qint64 pid)
{
    ++reads;
    return m_focus.value(pid).second;
}

std::optional<QRectF> MemoryAccessibleTree::frame(const NodeRef &node)
{
    const Node *n = reached(node);
    if (!n || !n->frameReadable)
        return std::nullopt;
    return n->frame;
}

NodeRef MemoryAccessibleTree::elementAt(qint64 pid, QPoint point)
{
    ++reads;
    const QList<NodePtr> windows = m_windows.value(pid);
    for (auto it = windows.crbegin(); it != windows.crend(); ++it)
        if ((*it)->frame && (*it)->frame->contains(QPointF(point)))
            return *it;
    return {};
}

std::optional<bool> MemoryAccessibleTree::flag(const NodeRef &node, const QString &attribute)
{
    const Node *n = reached(node);
    if (!n)
        return std::nullopt;
    const auto it = n->flags.constFind(attribute);
    if (it == n->flags.cend())
        return std::nullopt;
    return *it;
}

QList<std::pair<QString, AccessibleValue>> MemoryAccessibleTree::attributes(const NodeRef &node)
{
    const Node *n = reached(node);
    if (!n)
        return {};
    using Kind = AccessibleValue::Kind;
    QList<std::pair<QString, AccessibleValue>> out;
    for (auto it = n->attributes.cbegin(); it != n->attributes.cend(); ++it) {
        if (n->secure && (it.key() == QLatin1String("AXValue") || it.key() == QLatin1String("AXSelectedText")))
            continue;
        AccessibleValue v;
        v.kind = Kind::Text;
        v.text = it.value();
        out.append({it.key(), v});
    }
    for (auto it = n->flags.cbegin(); it != n->flags.cend(); ++it) {
        AccessibleValue v;
        v.kind = Kind::Boolean;
        v.boolean = it.value();
        out.append({it.key(), v});
    }
    if (n->frame && n->frameReadable) {
        AccessibleValue position;
        position.kind = Kind::Point;
        position.rect = QRectF(n->frame->topLeft(), QSizeF());
        out.append({QStringLiteral("AXPosition"), position});
        AccessibleValue size;
        size.kind = Kind::Size;
        size.rect = QRectF(QPointF(), n->frame->size());
        out.append({QStringLiteral("AXSize"), size});
    }
    if (n->childrenReadable) {
        AccessibleValue children;
        children.kind = Kind::List;
        children.count = int(n->children.size());
        out.append({QStringLiteral("AXChildren"), children});
    }
    if (const NodePtr parent = n->parent.lock()) {
        AccessibleValue p;
        p.kind = Kind::Element;
        p.text = parent->attributes.value(QStringLiteral("AXRole"));
        out.append({QStringLiteral("AXParent"), p});
    }
    out.append(n->otherAttributes);
    return out;
}

QStringList MemoryAccessibleTree::actions(const NodeRef &node)
{
    const Node *n = reached(node);
    return n ? n->actions : QStringList();
}

bool MemoryAccessibleTree::press(const NodeRef &node)
{
    const Node *n = reached(node);
    if (!n || n->gone)
        return false;
    for (const QString &name : n->actions) {
        if (name.compare(QLatin1String("click"), Qt::CaseInsensitive) == 0
            || name.compare(QLatin1String("press"), Qt::CaseInsensitive) == 0
            || name.compare(QLatin1String("activate"), Qt::CaseInsensitive) == 0) {
            ++n->presses;
            return true;
        }
    }
    return false;
}
