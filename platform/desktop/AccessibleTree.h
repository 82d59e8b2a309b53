#pragma once
// A synchronous view of other applications' accessibility trees, for walks
// that read many attributes one after another (the visible text of an
// application, the page address of a browser). A walk runs as one job on the
// accessibility service's own thread (Accessibility::readTree); each read is
// bounded by the service's time-out per call, and a read that fails, times
// out or finds a value of another kind gives nothing for that read only.
//
// Attribute names are the walk's own vocabulary, mapped by each
// implementation onto its toolkit's names:
//   "AXRole"          the element's role: "AXWindow", "AXWebArea" (a web
//                     document), "AXDocument", "AXGroup", "AXStaticText",
//                     "AXTextField", "AXParagraph", "AXButton", … ("AXUnknown"
//                     when the toolkit's role has no counterpart)
//   "AXTitle"         the element's name
//   "AXValue"         its text contents
//   "AXSelectedText"  the text of its first selection
//   "AXURL"           a web document's address
//   "AXDocument"      the address of the document a window shows
//   "AXDescription"   its description
//   "AXRoleDescription" its role in the user's words
//   "AXIdentifier"    the toolkit's identifier of the element
//   "AXPlaceholderValue" the hint an empty field shows
//   "AXSubrole"       a web page's article ("AXDocumentArticle") or main
//                     landmark ("AXLandmarkMain"); none otherwise
//   "AXHelp"          (no counterpart on every toolkit)
//   "AXKeyShortcut"   the keyboard shortcut of a menu item, as the toolkit
//                     writes it ("<Control><Shift>s", "Ctrl+Shift+S", or a
//                     toolkit's "mnemonic;path;accelerator" triple)
// and, as flags, "AXEnabled", "AXFocused", "AXSelected", "AXShowing" (on screen).
// A password field's text (value and selection) is never read: both give
// nothing.

#include <QList>
#include <QMetaType>
#include <QPoint>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// An attribute's value as the tree reports it, for display: its kind and
// the fields that kind uses.
struct AccessibleValue {
    enum class Kind {
        Text,
        Boolean,
        Number,
        Point,
        Size,
        Rect,
        Range,
        Error,
        Illegal,
        OtherValue,
        List,
        Url,
        Element,
        Other
    };
    Kind kind = Kind::Other;
    QString text; // Text; Url (empty: none); Element (its role, empty: unreadable); Other (its description)
    bool boolean = false;
    double number = 0;
    QRectF rect; // Point: the origin; Size: the size; Rect
    qint64 location = 0; // Range
    qint64 length = 0;
    int count = 0; // List
};
Q_DECLARE_METATYPE(AccessibleValue)

class AccessibleNode {
public:
    virtual ~AccessibleNode() = default;
};
using NodeRef = std::shared_ptr<const AccessibleNode>;

class AccessibleTree {
public:
    virtual ~AccessibleTree() = default;

    // The application's top-level windows; none when the application is not
    // on the accessibility bus or does not answer.
    virtual std::optional<QList<NodeRef>> windows(qint64 pid) = 0;
    // One attribute as text (see above); none when absent or unreadable.
    virtual std::optional<QString> text(const NodeRef &node, const QString &attribute) = 0;
    // The element's children; none when they cannot be read.
    virtual std::optional<QList<NodeRef>> children(const NodeRef &node) = 0;
    // The element's parent; nothing at the top (the application) or when unreadable.
    virtual NodeRef parent(const NodeRef &node) = 0;
    // The application's element with the keyboard focus, and its active window.
    virtual NodeRef focusedElement(qint64 pid) = 0;
    virtual NodeRef focusedWindow(qint64 pid) = 0;
    // The element's frame on screen (y down from the top of the primary
    // screen); none when it has none.
    virtual std::optional<QRectF> frame(const NodeRef &node)
    {
        (void)node;
        return std::nullopt;
    }
    // The element of the application `pid` at a point on screen: the hit
    // test of its window under the point; nothing when none holds it.
    virtual NodeRef elementAt(qint64 pid, QPoint point)
    {
        (void)pid;
        (void)point;
        return {};
    }
    // A state as a flag ("AXEnabled", "AXFocused", "AXSelected", "AXShowing"); none when
    // it cannot be read.
    virtual std::optional<bool> flag(const NodeRef &node, const QString &attribute)
    {
        (void)node;
        (void)attribute;
        return std::nullopt;
    }
    // Every attribute the element reports, in the order reported, each with
    // its value; an attribute that cannot be read is left out. A password
    // field's text is never among them.
    virtual QList<std::pair<QString, AccessibleValue>> attributes(const NodeRef &node)
    {
        (void)node;
        return {};
    }
    // The names of the element's actions, in the order reported.
    virtual QStringList actions(const NodeRef &node)
    {
        (void)node;
        return {};
    }
    // Performs the element's press: its action named "click", "press" or
    // "activate" (in that order, any case). False when it has none, or the
    // call failed (the application has quit, or did not answer in time).
    virtual bool press(const NodeRef &node)
    {
        (void)node;
        return false;
    }
    // Reads ahead what a walk is about to ask of many nodes: the named
    // attributes and flags (the names above, and "AXFrame", "AXChildren",
    // "AXParent", "AXActions" for frame(), children(), parent() and
    // actions()) of the nodes and of their descendants down to `depth`
    // levels below them, at most `budget` nodes in all; the rest of this
    // walk answers those reads from what was read. Where a tree's reads are
    // round trips to another process, they are made together, so the walk
    // pays about one round trip per level instead of one per read. It changes
    // no answer: a tree without bulk reads ignores it, and a node or
    // attribute left out is read when asked, as before.
    virtual void prefetch(const QList<NodeRef> &nodes, const QStringList &attributes, int depth = 0,
                          int budget = kPrefetchBudget)
    {
        (void)nodes;
        (void)attributes;
        (void)depth;
        (void)budget;
    }
    static constexpr int kPrefetchBudget = 4000;
    // True once a read of the application being walked ran out of time: the
    // walk should give up on that application.
    virtual bool stalled() const = 0;
};
