#pragma once
// Accessibility trees in memory: applications' windows and their elements
// with the walk's attributes, for tests and headless runs. Counts its reads,
// so a test sees when a walk asked nothing.

#include "platform/desktop/AccessibleTree.h"

#include <QHash>
#include <QMap>

class MemoryAccessibleTree : public AccessibleTree {
public:
    struct Node : AccessibleNode {
        qint64 pid = 0;
        QMap<QString, QString> attributes; // "AXRole", "AXTitle", "AXValue" …
        bool secure = false; // a password field: its value and selection are never read
        bool childrenReadable = true;
        bool stalls = false; // every read of it runs out of time
        std::optional<QRectF> frame; // on screen; none: it has no frame
        bool frameReadable = true; // false: hit by its frame, which cannot be read
        QMap<QString, bool> flags; // "AXEnabled", "AXFocused", "AXSelected"
        QStringList actions;
        // press(): how many times it was pressed; a gone element (its
        // application has quit) refuses.
        mutable int presses = 0;
        bool gone = false;
        // Reported after the texts, flags, frame, children and parent.
        QList<std::pair<QString, AccessibleValue>> otherAttributes;
        QList<std::shared_ptr<Node>> children;
        std::weak_ptr<Node> parent;
    };
    using NodePtr = std::shared_ptr<Node>;

    NodePtr addWindow(qint64 pid, QMap<QString, QString> attributes);
    static NodePtr addChild(const NodePtr &parent, QMap<QString, QString> attributes);
    // An application on the bus whose windows cannot be read.
    void addUnreadableApplication(qint64 pid) { m_unreadable.insert(pid, true); }
    void setFocus(qint64 pid, const NodePtr &element, const NodePtr &window);
    void clear();

    std::optional<QList<NodeRef>> windows(qint64 pid) override;
    std::optional<QString> text(const NodeRef &node, const QString &attribute) override;
    std::optional<QList<NodeRef>> children(const NodeRef &node) override;
    NodeRef parent(const NodeRef &node) override;
    NodeRef focusedElement(qint64 pid) override;
    NodeRef focusedWindow(qint64 pid) override;
    std::optional<QRectF> frame(const NodeRef &node) override;
    // The front-most (last added) window of the application that holds the point.
    NodeRef elementAt(qint64 pid, QPoint point) override;
    std::optional<bool> flag(const NodeRef &node, const QString &attribute) override;
    QList<std::pair<QString, AccessibleValue>> attributes(const NodeRef &node) override;
    QStringList actions(const NodeRef &node) override;
    bool press(const NodeRef &node) override;
    bool stalled() const override { return m_stalled; }

    int reads = 0; // every call that asked the tree something

private:
    const Node *reached(const NodeRef &node);

    QHash<qint64, QList<NodePtr>> m_windows;
    QHash<qint64, bool> m_unreadable;
    QHash<qint64, std::pair<NodePtr, NodePtr>> m_focus;
    bool m_stalled = false;
};
