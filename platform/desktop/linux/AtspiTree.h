#pragma once
// Other applications' accessibility trees for walks (AccessibleTree), read
// straight over the accessibility bus. Elements are held as bus name and
// path, so a node outlives the walk that found it (a menu command pressed
// later) and belongs to no thread.
//
// What a walk reads is kept for the rest of that walk (one tree object per
// walk; a press forgets it all), and prefetch() reads many nodes' attributes
// in batches of calls sent together (AtspiBatch), level by level, so a walk
// over many elements costs about one round trip per level of the tree
// instead of one per element and attribute. Every call is bounded by the time-out
// per call; one that runs out of time stalls the tree for the rest of the walk.

#include "platform/desktop/AccessibleTree.h"
#include "platform/desktop/linux/AtspiBatch.h"

#include <QHash>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>

class AtspiTree : public AccessibleTree {
public:
    // The element a hit test of an application found last, and what a walk
    // read of it then.
    struct HitSeen {
        atspibus::ObjectRef element;
        quint32 fields = 0;
        // Its interfaces, which an object keeps for its life.
        std::optional<QStringList> interfaces;
    };
    // What an application's toolkit answers alike for all its elements,
    // kept from walk to walk: the localized name of each role, and whether
    // it knows the "AccessibleId" property at all.
    struct Toolkit {
        QHash<quint32, QString> roleNames;
        bool withoutIdentifier = false;
    };
    struct Services {
        DBusConnection *connection = nullptr;
        int timeoutMs = 1000;
        // The application object of a process on the accessibility bus, or none.
        std::function<std::optional<atspibus::ObjectRef>(qint64 pid)> application;
        // The application's element with the keyboard focus, or none.
        std::function<std::optional<atspibus::ObjectRef>(qint64 pid)> focusedElement;
        // The windows each application had when last read, kept by the
        // caller from walk to walk: a hit test goes out to them while their
        // list is read again, and is used only when the list is the same.
        QHash<qint64, QList<atspibus::ObjectRef>> *windowsSeen = nullptr;
        // Likewise the element hit last: what was read of it then is read
        // again beside the hit test (a pointer at rest hits it again).
        QHash<qint64, HitSeen> *hitsSeen = nullptr;
        // By the application's bus name.
        QHash<QByteArray, Toolkit> *toolkits = nullptr;
    };

    explicit AtspiTree(Services services);
    ~AtspiTree() override;

    std::optional<QList<NodeRef>> windows(qint64 pid) override;
    std::optional<QString> text(const NodeRef &node, const QString &attribute) override;
    std::optional<QList<NodeRef>> children(const NodeRef &node) override;
    NodeRef parent(const NodeRef &node) override;
    NodeRef focusedElement(qint64 pid) override;
    NodeRef focusedWindow(qint64 pid) override;
    std::optional<QRectF> frame(const NodeRef &node) override;
    NodeRef elementAt(qint64 pid, QPoint point) override;
    std::optional<bool> flag(const NodeRef &node, const QString &attribute) override;
    QList<std::pair<QString, AccessibleValue>> attributes(const NodeRef &node) override;
    QStringList actions(const NodeRef &node) override;
    bool press(const NodeRef &node) override;
    void prefetch(const QList<NodeRef> &nodes, const QStringList &attributes, int depth, int budget) override;
    bool stalled() const override { return m_stalled; }

    // How many calls this tree sent (for the benchmarks).
    int callsSent() const { return m_calls; }

    // A node of this tree for an object on the bus (a window when topLevel).
    static NodeRef nodeFor(const atspibus::ObjectRef &object, bool topLevel);
    // The object a node of this tree stands for; none for another tree's node.
    static std::optional<atspibus::ObjectRef> objectOf(const NodeRef &node);

    struct Facts;

private:
    Facts &factsOf(const atspibus::ObjectRef &object);
    // Queues the calls that read `fields` of the object (and of its
    // descendants down to `depth` levels) not read yet.
    void want(const atspibus::ObjectRef &object, quint32 fields, int depth);
    void secondStep(Facts &facts);
    void readUrl(Facts &facts, int nameAt);
    void descend(Facts &facts);
    void childrenOneByOne(Facts &facts);
    // Runs the calls queued; false when the tree has stalled.
    bool runCalls();
    // The facts of the node with `fields` read, or null (stalled, or another tree's node).
    const Facts *read(const NodeRef &node, quint32 fields);
    const Facts *read(const atspibus::ObjectRef &object, quint32 fields);
    std::optional<QList<atspibus::ObjectRef>> windowsOf(qint64 pid);
    Toolkit *toolkitOf(const atspibus::ObjectRef &object);
    // A child of its application, as read in this walk.
    bool isKnownWindow(const atspibus::ObjectRef &object) const;
    // What every upward step asks of a parent: a window of its application
    // needs only its name.
    quint32 parentFacts(const atspibus::ObjectRef &parent) const;

    Services m_s;
    std::unique_ptr<atspibus::Batch> m_batch;
    std::unordered_map<QByteArray, std::unique_ptr<Facts>> m_facts;
    std::optional<std::pair<qint64, atspibus::ObjectRef>> m_lastHit; // in this walk
    int m_budget = 0;
    int m_calls = 0;
    bool m_stalled = false;
};
