#include "platform/desktop/linux/AtspiTree.h"

#include <atspi/atspi-constants.h>

#include <algorithm>

using atspibus::Batch;
using atspibus::ObjectRef;

namespace {

// What a walk reads of an element, one bit each.
enum TreeField : quint32 {
    kRole = 1u << 0,
    kName = 1u << 1,
    kInterfaces = 1u << 2,
    kChildren = 1u << 3,
    kParent = 1u << 4,
    kStates = 1u << 5,
    kDescription = 1u << 6,
    kRoleName = 1u << 7,
    kIdentifier = 1u << 8,
    kAttributes = 1u << 9,
    kExtents = 1u << 10,
    kKeyBinding = 1u << 11,
    kActions = 1u << 12,
    // Read once the role (and for text, the interfaces) are known.
    kValue = 1u << 13,
    kSelection = 1u << 14,
    kUrl = 1u << 15,
    // The parent's role, name and parent, read as soon as the parent is known:
    // every upward step asks them.
    kParentFacts = 1u << 16,
};
constexpr quint32 kAfterRole = kValue | kSelection | kUrl | kRoleName;
// Toolkits kept from walk to walk, at most.
constexpr int kMostToolkits = 64;
// A toolkit's child count beyond this is taken for a broken answer.
constexpr qint32 kMostChildren = 100000;

struct TreeNode : AccessibleNode {
    TreeNode(ObjectRef o, bool top) : object(std::move(o)), topLevel(top) {}
    ObjectRef object;
    bool topLevel; // a child of the application: its window
};

QByteArray keyOf(const ObjectRef &object)
{
    return object.bus + '\n' + object.path;
}

bool hasState(quint64 states, AtspiStateType state)
{
    return (states >> unsigned(state)) & 1u;
}

bool isTopLevel(const NodeRef &node)
{
    auto *n = dynamic_cast<const TreeNode *>(node.get());
    return n && n->topLevel;
}

QString walkRoleName(quint32 role, bool topLevel)
{
    if (topLevel)
        return QStringLiteral("AXWindow");
    switch (AtspiRole(role)) {
    case ATSPI_ROLE_FRAME:
    case ATSPI_ROLE_WINDOW:
    case ATSPI_ROLE_DIALOG:
        return QStringLiteral("AXWindow");
    case ATSPI_ROLE_DOCUMENT_WEB:
        return QStringLiteral("AXWebArea");
    case ATSPI_ROLE_DOCUMENT_FRAME:
    case ATSPI_ROLE_DOCUMENT_TEXT:
    case ATSPI_ROLE_DOCUMENT_EMAIL:
        return QStringLiteral("AXDocument");
    case ATSPI_ROLE_PANEL:
    case ATSPI_ROLE_FILLER:
    case ATSPI_ROLE_GROUPING:
    case ATSPI_ROLE_SECTION:
    case ATSPI_ROLE_FORM:
        return QStringLiteral("AXGroup");
    case ATSPI_ROLE_LABEL:
    case ATSPI_ROLE_STATIC:
    case ATSPI_ROLE_CAPTION:
        return QStringLiteral("AXStaticText");
    case ATSPI_ROLE_TEXT:
    case ATSPI_ROLE_ENTRY:
        return QStringLiteral("AXTextField");
    case ATSPI_ROLE_PASSWORD_TEXT:
        return QStringLiteral("AXSecureTextField");
    case ATSPI_ROLE_PARAGRAPH:
        return QStringLiteral("AXParagraph");
    case ATSPI_ROLE_PUSH_BUTTON:
    case ATSPI_ROLE_TOGGLE_BUTTON:
        return QStringLiteral("AXButton");
    case ATSPI_ROLE_CHECK_BOX:
        return QStringLiteral("AXCheckBox");
    case ATSPI_ROLE_RADIO_BUTTON:
        return QStringLiteral("AXRadioButton");
    case ATSPI_ROLE_LINK:
        return QStringLiteral("AXLink");
    case ATSPI_ROLE_HEADING:
        return QStringLiteral("AXHeading");
    case ATSPI_ROLE_LIST:
        return QStringLiteral("AXList");
    case ATSPI_ROLE_IMAGE:
        return QStringLiteral("AXImage");
    case ATSPI_ROLE_MENU_BAR:
        return QStringLiteral("AXMenuBar");
    case ATSPI_ROLE_MENU:
    case ATSPI_ROLE_POPUP_MENU:
        return QStringLiteral("AXMenu");
    case ATSPI_ROLE_MENU_ITEM:
        return QStringLiteral("AXMenuItem");
    case ATSPI_ROLE_SCROLL_PANE:
        return QStringLiteral("AXScrollArea");
    case ATSPI_ROLE_TABLE:
        return QStringLiteral("AXTable");
    case ATSPI_ROLE_COMBO_BOX:
        return QStringLiteral("AXComboBox");
    case ATSPI_ROLE_TOOL_BAR:
        return QStringLiteral("AXToolbar");
    case ATSPI_ROLE_PAGE_TAB_LIST:
        return QStringLiteral("AXTabGroup");
    default:
        return QStringLiteral("AXUnknown");
    }
}

// The walk's subroles of a web page's parts: an article ("AXDocumentArticle")
// and the main landmark ("AXLandmarkMain"), by role or by the page's own
// "xml-roles".
template<typename Facts>
std::optional<QString> subroleOf(const Facts &f)
{
    if (!f.role)
        return std::nullopt;
    QStringList xmlRoles;
    if (f.attributes)
        for (const auto &[name, value] : *f.attributes)
            if (name == QLatin1String("xml-roles"))
                xmlRoles = value.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (AtspiRole(*f.role) == ATSPI_ROLE_ARTICLE || xmlRoles.contains(QLatin1String("article")))
        return QStringLiteral("AXDocumentArticle");
    if (xmlRoles.contains(QLatin1String("main")))
        return QStringLiteral("AXLandmarkMain");
    return std::nullopt;
}

// The fields that answer one attribute or flag of the walk's vocabulary.
quint32 fieldsOf(const QString &attribute)
{
    static const QHash<QString, quint32> fields{
        {QStringLiteral("AXRole"), kRole},
        {QStringLiteral("AXTitle"), kName},
        {QStringLiteral("AXValue"), kValue},
        {QStringLiteral("AXSelectedText"), kSelection},
        {QStringLiteral("AXDescription"), kDescription},
        {QStringLiteral("AXRoleDescription"), kRoleName},
        {QStringLiteral("AXIdentifier"), kIdentifier},
        {QStringLiteral("AXPlaceholderValue"), kAttributes},
        {QStringLiteral("AXKeyShortcut"), kKeyBinding},
        {QStringLiteral("AXURL"), kUrl},
        {QStringLiteral("AXSubrole"), kRole | kAttributes},
        {QStringLiteral("AXEnabled"), kStates},
        {QStringLiteral("AXFocused"), kStates},
        {QStringLiteral("AXSelected"), kStates},
        {QStringLiteral("AXShowing"), kStates},
        {QStringLiteral("AXFrame"), kExtents},
        {QStringLiteral("AXChildren"), kChildren},
        {QStringLiteral("AXParent"), kParent | kParentFacts},
        {QStringLiteral("AXActions"), kActions},
    };
    return fields.value(attribute);
}

std::optional<AtspiStateType> stateOf(const QString &flag)
{
    if (flag == QLatin1String("AXEnabled"))
        return ATSPI_STATE_ENABLED;
    if (flag == QLatin1String("AXFocused"))
        return ATSPI_STATE_FOCUSED;
    if (flag == QLatin1String("AXSelected"))
        return ATSPI_STATE_SELECTED;
    if (flag == QLatin1String("AXShowing")) // on screen: it and its ancestors shown
        return ATSPI_STATE_SHOWING;
    return std::nullopt;
}

std::optional<QRectF> frameOf(const std::optional<QRect> &extents)
{
    if (!extents || extents->width() < 0 || extents->height() < 0)
        return std::nullopt;
    return QRectF(extents->x(), extents->y(), extents->width(), extents->height());
}

} // namespace

struct AtspiTree::Facts {
    ObjectRef object;
    quint32 asked = 0; // fields whose reads are queued or made
    quint32 done = 0; // fields answered (a failed read too)
    quint32 started = 0; // fields read after the role whose reads are queued
    std::optional<quint32> role;
    std::optional<QString> name, description, roleName, identifier, keyBinding, value, selection, url;
    std::optional<QStringList> interfaces, actions;
    std::optional<QList<ObjectRef>> children;
    std::optional<ObjectRef> parent;
    std::optional<quint64> states;
    std::optional<QRect> extents;
    std::optional<QList<std::pair<QString, QString>>> attributes;
    // A read of the descendants waiting for the children: how many levels, and what.
    int descentDepth = 0;
    quint32 descentFields = 0;
};

AtspiTree::AtspiTree(Services services)
    : m_s(std::move(services)), m_batch(std::make_unique<Batch>(m_s.connection, m_s.timeoutMs))
{}

AtspiTree::~AtspiTree() = default;

NodeRef AtspiTree::nodeFor(const ObjectRef &object, bool topLevel)
{
    return std::make_shared<TreeNode>(object, topLevel);
}

std::optional<ObjectRef> AtspiTree::objectOf(const NodeRef &node)
{
    auto *n = dynamic_cast<const TreeNode *>(node.get());
    if (!n)
        return std::nullopt;
    return n->object;
}

AtspiTree::Facts &AtspiTree::factsOf(const ObjectRef &object)
{
    std::unique_ptr<Facts> &slot = m_facts[keyOf(object)];
    if (!slot) {
        slot = std::make_unique<Facts>();
        slot->object = object;
    }
    return *slot;
}

void AtspiTree::want(const ObjectRef &object, quint32 fields, int depth)
{
    using namespace atspibus;
    if (m_stalled || object.isNull())
        return;
    const quint32 asked = fields;
    if (fields & (kValue | kSelection))
        fields |= kRole | kInterfaces;
    if (fields & (kUrl | kRoleName))
        fields |= kRole;
    if (fields & kParentFacts)
        fields |= kParent;
    if (depth > 0)
        fields |= kChildren;
    Facts &f = factsOf(object);
    Facts *p = &f;
    const quint32 fresh = fields & ~f.asked;
    f.asked |= fresh;
    Batch &b = *m_batch;
    // In this order: the answers come back in it, so the role and the
    // interfaces are known when the children's reads are queued.
    if (fresh & kRole)
        b.call(object, kAccessible, "GetRole", {}, [this, p](DBusMessage *a) {
            p->role = uintOf(a);
            p->done |= kRole;
            secondStep(*p);
        });
    if (fresh & kInterfaces)
        b.call(object, kAccessible, "GetInterfaces", {}, [this, p](DBusMessage *a) {
            p->interfaces = stringsOf(a);
            p->done |= kInterfaces;
            if (m_s.hitsSeen && m_lastHit && m_lastHit->second == p->object)
                if (const auto seen = m_s.hitsSeen->find(m_lastHit->first);
                    seen != m_s.hitsSeen->end() && seen->element == p->object)
                    seen->interfaces = p->interfaces;
            secondStep(*p);
        });
    if (fresh & kName)
        b.property(object, kAccessible, "Name", [p](DBusMessage *a) {
            p->name = stringOf(a);
            p->done |= kName;
        });
    if (fresh & kStates)
        b.call(object, kAccessible, "GetState", {}, [p](DBusMessage *a) {
            p->states = statesOf(a);
            p->done |= kStates;
        });
    if (fresh & kDescription)
        b.property(object, kAccessible, "Description", [p](DBusMessage *a) {
            p->description = stringOf(a);
            p->done |= kDescription;
        });
    if (fresh & kIdentifier) {
        // A toolkit that does not know the property never will.
        Toolkit *toolkit = toolkitOf(object);
        if (toolkit && toolkit->withoutIdentifier) {
            f.done |= kIdentifier;
        } else {
            b.property(object, kAccessible, "AccessibleId", [this, p](DBusMessage *a) {
                p->identifier = stringOf(a);
                p->done |= kIdentifier;
                if (isUnknownMethod(a))
                    if (Toolkit *t = toolkitOf(p->object))
                        t->withoutIdentifier = true;
            });
        }
    }
    if (fresh & kAttributes)
        b.call(object, kAccessible, "GetAttributes", {}, [p](DBusMessage *a) {
            p->attributes = pairsOf(a);
            p->done |= kAttributes;
        });
    // An element without the interface answers with an error: nothing read.
    if (fresh & kExtents)
        b.call(object, kComponent, "GetExtents", {quint32(ATSPI_COORD_TYPE_SCREEN)}, [p](DBusMessage *a) {
            p->extents = rectOf(a);
            p->done |= kExtents;
        });
    if (fresh & kKeyBinding)
        b.call(object, kAction, "GetKeyBinding", {qint32(0)}, [p](DBusMessage *a) {
            p->keyBinding = stringOf(a);
            p->done |= kKeyBinding;
        });
    if (fresh & kActions)
        b.call(object, kAction, "GetActions", {}, [p](DBusMessage *a) {
            p->actions = actionNamesOf(a);
            p->done |= kActions;
        });
    if (fresh & kParent)
        b.property(object, kAccessible, "Parent", [this, p](DBusMessage *a) {
            p->parent = refOf(a);
            p->done |= kParent;
            if ((p->asked & kParentFacts) && p->parent && !p->parent->isNull() && !p->parent->isApplication())
                want(*p->parent, parentFacts(*p->parent), 0);
            p->done |= kParentFacts;
        });
    if (fresh & kChildren)
        b.call(object, kAccessible, "GetChildren", {}, [this, p](DBusMessage *a) {
            if (isUnknownMethod(a)) {
                childrenOneByOne(*p);
                return;
            }
            p->children = refsOf(a);
            p->done |= kChildren;
            descend(*p);
        });
    // The parent known already: its facts now.
    if ((fresh & kParentFacts) && (f.done & kParent) && f.parent && !f.parent->isNull() && !f.parent->isApplication())
        want(*f.parent, parentFacts(*f.parent), 0);
    if (fresh & kAfterRole)
        secondStep(f);
    if (depth > 0) {
        f.descentDepth = std::max(f.descentDepth, depth);
        f.descentFields |= asked;
        if (f.done & kChildren)
            descend(f);
    }
}

void AtspiTree::secondStep(Facts &f)
{
    using namespace atspibus;
    Facts *p = &f;
    const quint32 waiting = f.asked & kAfterRole & ~f.done;
    if (!waiting || !(f.done & kRole))
        return;
    if ((waiting & kRoleName) && !(f.started & kRoleName)) {
        // Toolkits name a role alike for every element: asked once per role.
        f.started |= kRoleName;
        Toolkit *toolkit = toolkitOf(f.object);
        const auto known = toolkit && f.role ? toolkit->roleNames.constFind(*f.role)
                                             : QHash<quint32, QString>::const_iterator();
        if (toolkit && f.role && known != toolkit->roleNames.cend()) {
            f.roleName = *known;
            f.done |= kRoleName;
        } else {
            m_batch->call(f.object, kAccessible, "GetLocalizedRoleName", {}, [this, p](DBusMessage *a) {
                p->roleName = stringOf(a);
                p->done |= kRoleName;
                if (p->roleName && p->role)
                    if (Toolkit *t = toolkitOf(p->object))
                        t->roleNames.insert(*p->role, *p->roleName);
            });
        }
    }
    // A password field's text is never read, nor an element's whose role is unknown.
    const bool secret = !f.role || *f.role == ATSPI_ROLE_PASSWORD_TEXT;
    if ((waiting & kUrl) && !(f.started & kUrl)) {
        // A web document's address, under the names toolkits give it.
        if (f.role != quint32(ATSPI_ROLE_DOCUMENT_WEB)) {
            f.done |= kUrl;
        } else {
            f.started |= kUrl;
            readUrl(f, 0);
        }
    }
    if (!(waiting & (kValue | kSelection)) || !(f.done & kInterfaces))
        return;
    const bool text = !secret && f.interfaces && f.interfaces->contains(QLatin1String(kText));
    if (!text) {
        f.done |= waiting & (kValue | kSelection);
        return;
    }
    if ((waiting & kValue) && !(f.started & kValue)) {
        f.started |= kValue;
        m_batch->call(f.object, kText, "GetText", {qint32(0), qint32(-1)}, [p](DBusMessage *a) {
            p->value = stringOf(a);
            p->done |= kValue;
        });
    }
    if ((waiting & kSelection) && !(f.started & kSelection)) {
        f.started |= kSelection;
        m_batch->call(f.object, kText, "GetNSelections", {}, [this, p](DBusMessage *a) {
            const std::optional<qint32> n = intOf(a);
            if (!n || *n <= 0) {
                p->done |= kSelection;
                return;
            }
            m_batch->call(p->object, kText, "GetSelection", {qint32(0)}, [this, p](DBusMessage *r) {
                const std::optional<std::pair<qint32, qint32>> range = rangeOf(r);
                if (!range) {
                    p->done |= kSelection;
                    return;
                }
                m_batch->call(p->object, kText, "GetText", {range->first, range->second}, [p](DBusMessage *t) {
                    p->selection = stringOf(t);
                    p->done |= kSelection;
                });
            });
        });
    }
}

void AtspiTree::readUrl(Facts &f, int at)
{
    using namespace atspibus;
    // Toolkits name the address differently.
    static const char *const kNames[] = {"DocURL", "URI", "URL"};
    if (at >= int(std::size(kNames))) {
        f.done |= kUrl;
        return;
    }
    Facts *p = &f;
    m_batch->call(f.object, kDocument, "GetAttributeValue", {QByteArray(kNames[at])}, [this, p, at](DBusMessage *a) {
        const std::optional<QString> v = stringOf(a);
        if (v && v->trimmed().isEmpty()) {
            readUrl(*p, at + 1);
            return;
        }
        if (v)
            p->url = v->trimmed();
        p->done |= kUrl;
    });
}

void AtspiTree::descend(Facts &f)
{
    if (f.descentDepth <= 0 || !f.children)
        return;
    const int depth = f.descentDepth - 1;
    const quint32 fields = f.descentFields;
    f.descentDepth = 0;
    for (const ObjectRef &child : std::as_const(*f.children)) {
        if (m_budget <= 0)
            return;
        --m_budget;
        want(child, fields, depth);
    }
}

void AtspiTree::childrenOneByOne(Facts &f)
{
    using namespace atspibus;
    Facts *p = &f;
    m_batch->property(f.object, kAccessible, "ChildCount", [this, p](DBusMessage *a) {
        const std::optional<qint32> n = intOf(a);
        if (!n || *n < 0 || *n > kMostChildren) {
            p->done |= kChildren;
            return;
        }
        p->children = QList<ObjectRef>();
        if (*n == 0) {
            p->done |= kChildren;
            descend(*p);
            return;
        }
        auto left = std::make_shared<qint32>(*n);
        for (qint32 i = 0; i < *n; ++i)
            m_batch->call(p->object, kAccessible, "GetChildAtIndex", {i}, [this, p, left](DBusMessage *c) {
                if (const std::optional<ObjectRef> child = refOf(c); child && !child->isNull())
                    p->children->append(*child);
                if (--*left == 0) {
                    p->done |= kChildren;
                    descend(*p);
                }
            });
    });
}

bool AtspiTree::runCalls()
{
    if (m_stalled)
        return false;
    const int before = m_batch->sent();
    m_batch->run();
    m_calls += m_batch->sent() - before;
    if (m_batch->stalled())
        m_stalled = true;
    return !m_stalled;
}

const AtspiTree::Facts *AtspiTree::read(const ObjectRef &object, quint32 fields)
{
    if (m_stalled || object.isNull())
        return nullptr;
    want(object, fields, 0);
    if (!runCalls())
        return nullptr;
    return &factsOf(object);
}

const AtspiTree::Facts *AtspiTree::read(const NodeRef &node, quint32 fields)
{
    const std::optional<ObjectRef> object = objectOf(node);
    return object ? read(*object, fields) : nullptr;
}

void AtspiTree::prefetch(const QList<NodeRef> &nodes, const QStringList &attributes, int depth, int budget)
{
    if (m_stalled)
        return;
    quint32 fields = 0;
    for (const QString &attribute : attributes)
        fields |= fieldsOf(attribute);
    m_budget = budget;
    // What is read of an element just hit is read of it with the next hit test.
    if (m_s.hitsSeen && m_lastHit && nodes.size() == 1 && depth == 0 && objectOf(nodes.first()) == m_lastHit->second)
        if (const auto seen = m_s.hitsSeen->find(m_lastHit->first);
            seen != m_s.hitsSeen->end() && seen->element == m_lastHit->second)
            seen->fields |= fields;
    for (const NodeRef &node : nodes) {
        if (m_budget <= 0)
            break;
        if (const std::optional<ObjectRef> object = objectOf(node)) {
            --m_budget;
            want(*object, fields, std::max(0, depth));
        }
    }
    runCalls();
    m_budget = 0;
}

std::optional<QList<ObjectRef>> AtspiTree::windowsOf(qint64 pid)
{
    const std::optional<ObjectRef> app = m_s.application ? m_s.application(pid) : std::nullopt;
    if (!app)
        return std::nullopt;
    const Facts *f = read(*app, kChildren);
    if (!f)
        return std::nullopt;
    if (m_s.windowsSeen && f->children) {
        if (m_s.windowsSeen->size() > 64)
            m_s.windowsSeen->clear();
        m_s.windowsSeen->insert(pid, *f->children);
    }
    return f->children;
}

std::optional<QList<NodeRef>> AtspiTree::windows(qint64 pid)
{
    // Each application walked starts afresh.
    if (m_stalled) {
        m_stalled = false;
        m_batch = std::make_unique<Batch>(m_s.connection, m_s.timeoutMs);
        m_facts.clear();
    }
    const std::optional<QList<ObjectRef>> found = windowsOf(pid);
    if (!found)
        return std::nullopt;
    QList<NodeRef> out;
    out.reserve(found->size());
    for (const ObjectRef &window : *found)
        out.append(nodeFor(window, true));
    return out;
}

std::optional<QString> AtspiTree::text(const NodeRef &node, const QString &attribute)
{
    const quint32 fields = fieldsOf(attribute);
    if (!fields || (fields & (kStates | kExtents | kChildren | kParent | kActions)))
        return std::nullopt;
    // A child of its application is a window, whatever role its toolkit gives it.
    if (fields == kRole && isTopLevel(node))
        return m_stalled || !objectOf(node) ? std::nullopt : std::optional<QString>(walkRoleName(0, true));
    const Facts *f = read(node, fields);
    if (!f)
        return std::nullopt;
    if (fields == (kRole | kAttributes))
        return subroleOf(*f);
    switch (fields) {
    case kRole:
        if (!f->role)
            return std::nullopt;
        return walkRoleName(*f->role, isTopLevel(node));
    case kName:
        return f->name;
    case kValue:
        return f->value;
    case kSelection:
        return f->selection;
    case kDescription:
        return f->description;
    case kRoleName:
        return f->roleName;
    case kIdentifier:
        return f->identifier;
    case kUrl:
        return f->url;
    case kKeyBinding:
        if (!f->keyBinding || f->keyBinding->isEmpty())
            return std::nullopt;
        return f->keyBinding;
    case kAttributes:
        if (f->attributes)
            for (const auto &[name, value] : *f->attributes)
                if (name == QLatin1String("placeholder-text"))
                    return value;
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

std::optional<QList<NodeRef>> AtspiTree::children(const NodeRef &node)
{
    const Facts *f = read(node, kChildren);
    if (!f || !f->children)
        return std::nullopt;
    QList<NodeRef> out;
    out.reserve(f->children->size());
    for (const ObjectRef &child : *f->children)
        out.append(nodeFor(child, false));
    return out;
}

NodeRef AtspiTree::parent(const NodeRef &node)
{
    const Facts *f = read(node, kParent | kParentFacts);
    if (!f || !f->parent || f->parent->isNull() || f->parent->isApplication())
        return {};
    const ObjectRef up = *f->parent;
    // A window of its application as read in this walk: no need to ask.
    if (isKnownWindow(up))
        return nodeFor(up, true);
    const Facts *p = read(up, kRole | kParent);
    if (!p || (p->role && *p->role == quint32(ATSPI_ROLE_APPLICATION)))
        return {};
    return nodeFor(up, p->parent && p->parent->isApplication());
}

bool AtspiTree::isKnownWindow(const ObjectRef &object) const
{
    const auto app = m_facts.find(keyOf(ObjectRef{object.bus, QByteArray(atspibus::kRootPath)}));
    return app != m_facts.end() && app->second->children && app->second->children->contains(object);
}

quint32 AtspiTree::parentFacts(const ObjectRef &parent) const
{
    return isKnownWindow(parent) ? quint32(kName) : quint32(kRole | kName | kParent);
}

AtspiTree::Toolkit *AtspiTree::toolkitOf(const ObjectRef &object)
{
    if (!m_s.toolkits || object.bus.isEmpty())
        return nullptr;
    if (m_s.toolkits->size() > kMostToolkits && !m_s.toolkits->contains(object.bus))
        m_s.toolkits->clear();
    return &(*m_s.toolkits)[object.bus];
}

NodeRef AtspiTree::focusedWindow(qint64 pid)
{
    const std::optional<QList<ObjectRef>> found = windowsOf(pid);
    if (!found || found->isEmpty())
        return {};
    for (const ObjectRef &window : *found)
        want(window, kStates, 0);
    if (!runCalls())
        return {};
    for (const ObjectRef &window : *found) {
        const Facts &f = factsOf(window);
        if (f.states && hasState(*f.states, ATSPI_STATE_ACTIVE))
            return nodeFor(window, true);
    }
    return nodeFor(found->first(), true);
}

NodeRef AtspiTree::focusedElement(qint64 pid)
{
    if (m_stalled || !m_s.focusedElement)
        return {};
    const std::optional<ObjectRef> focused = m_s.focusedElement(pid);
    return focused ? nodeFor(*focused, false) : NodeRef();
}

std::optional<QRectF> AtspiTree::frame(const NodeRef &node)
{
    const Facts *f = read(node, kExtents);
    return f ? frameOf(f->extents) : std::nullopt;
}

NodeRef AtspiTree::elementAt(qint64 pid, QPoint point)
{
    using namespace atspibus;
    const std::optional<ObjectRef> app = m_s.application ? m_s.application(pid) : std::nullopt;
    if (!app || m_stalled)
        return {};
    // The application's windows first: known when the element's parent is
    // answered, a window's own parent needs no asking.
    want(*app, kChildren, 0);
    // Every window's state, frame and hit test at once; the first shown
    // window that holds the point answers. They go out to the windows seen
    // last time together with the read of the windows now, so when those are
    // the same (almost always) one round trip answers.
    QHash<QByteArray, std::optional<ObjectRef>> hits;
    auto hitTest = [&](const QList<ObjectRef> &windows) {
        for (const ObjectRef &window : windows) {
            const QByteArray key = keyOf(window);
            if (hits.contains(key))
                continue;
            hits.insert(key, std::nullopt);
            // With the name every window title asks of it (its role is a window's).
            want(window, kStates | kExtents | kName, 0);
            m_batch->call(window, kComponent, "GetAccessibleAtPoint",
                          {qint32(point.x()), qint32(point.y()), quint32(ATSPI_COORD_TYPE_SCREEN)},
                          [&hits, key](DBusMessage *a) { hits[key] = refOf(a); });
        }
    };
    if (m_s.windowsSeen)
        hitTest(m_s.windowsSeen->value(pid));
    // And what was read of the element hit last time, which a pointer at
    // rest hits again; its interfaces, which it keeps, are not asked again.
    if (m_s.hitsSeen)
        if (const auto last = m_s.hitsSeen->constFind(pid); last != m_s.hitsSeen->cend()) {
            Facts &f = factsOf(last->element);
            if (last->interfaces && !(f.asked & kInterfaces)) {
                f.interfaces = last->interfaces;
                f.asked |= kInterfaces;
                f.done |= kInterfaces;
            }
            want(last->element, last->fields, 0);
        }
    const std::optional<QList<ObjectRef>> found = windowsOf(pid);
    if (!found)
        return {};
    hitTest(*found);
    if (!runCalls())
        return {};
    for (const ObjectRef &window : *found) {
        const Facts &f = factsOf(window);
        if (!f.states || !hasState(*f.states, ATSPI_STATE_SHOWING))
            continue;
        const std::optional<QRectF> extents = frameOf(f.extents);
        if (!extents || !extents->contains(QPointF(point)))
            continue;
        const std::optional<ObjectRef> hit = hits.value(keyOf(window));
        const ObjectRef element = hit && !hit->isNull() ? *hit : window;
        if (m_s.hitsSeen) {
            if (m_s.hitsSeen->size() > 64)
                m_s.hitsSeen->clear();
            HitSeen &seen = (*m_s.hitsSeen)[pid];
            if (!(seen.element == element))
                seen = HitSeen{element, 0, std::nullopt};
            if (!seen.interfaces && (factsOf(element).done & kInterfaces))
                seen.interfaces = factsOf(element).interfaces;
            m_lastHit = {pid, element};
        }
        return nodeFor(element, element == window);
    }
    return {};
}

std::optional<bool> AtspiTree::flag(const NodeRef &node, const QString &attribute)
{
    const std::optional<AtspiStateType> state = stateOf(attribute);
    if (!state)
        return std::nullopt;
    const Facts *f = read(node, kStates);
    if (!f || !f->states)
        return std::nullopt;
    return hasState(*f->states, *state);
}

QList<std::pair<QString, AccessibleValue>> AtspiTree::attributes(const NodeRef &node)
{
    QList<std::pair<QString, AccessibleValue>> out;
    const Facts *f = read(node,
                          kRole | kRoleName | kName | kDescription | kIdentifier | kAttributes | kValue | kUrl | kStates
                              | kExtents | kChildren | kParent | kParentFacts);
    if (!f)
        return out;
    using Kind = AccessibleValue::Kind;
    auto textValue = [](const QString &t) {
        AccessibleValue v;
        v.kind = Kind::Text;
        v.text = t;
        return v;
    };
    for (const char *name : {"AXRole", "AXRoleDescription", "AXTitle", "AXDescription", "AXIdentifier",
                             "AXPlaceholderValue", "AXValue", "AXURL"}) {
        if (const std::optional<QString> t = text(node, QString::fromLatin1(name)))
            out.append({QString::fromLatin1(name), textValue(*t)});
    }
    for (const char *name : {"AXEnabled", "AXFocused", "AXSelected"}) {
        if (const std::optional<bool> set = flag(node, QString::fromLatin1(name))) {
            AccessibleValue v;
            v.kind = Kind::Boolean;
            v.boolean = *set;
            out.append({QString::fromLatin1(name), v});
        }
    }
    if (const std::optional<QRectF> r = frameOf(f->extents)) {
        AccessibleValue position;
        position.kind = Kind::Point;
        position.rect = QRectF(r->topLeft(), QSizeF());
        out.append({QStringLiteral("AXPosition"), position});
        AccessibleValue size;
        size.kind = Kind::Size;
        size.rect = QRectF(QPointF(), r->size());
        out.append({QStringLiteral("AXSize"), size});
    }
    if (f->children) {
        AccessibleValue children;
        children.kind = Kind::List;
        children.count = int(f->children->size());
        out.append({QStringLiteral("AXChildren"), children});
    }
    // The toolkit's own attributes, copied before the parent's read adds facts.
    const QList<std::pair<QString, QString>> own = f->attributes.value_or(QList<std::pair<QString, QString>>());
    if (const NodeRef up = parent(node)) {
        AccessibleValue p;
        p.kind = Kind::Element;
        p.text = text(up, QStringLiteral("AXRole")).value_or(QString());
        out.append({QStringLiteral("AXParent"), p});
    }
    for (const auto &[name, value] : own)
        out.append({name, textValue(value)});
    return out;
}

QStringList AtspiTree::actions(const NodeRef &node)
{
    QStringList out;
    const Facts *f = read(node, kActions);
    if (!f || !f->actions)
        return out;
    for (const QString &name : f->actions->mid(0, 64))
        if (!name.isEmpty())
            out << name;
    return out;
}

bool AtspiTree::press(const NodeRef &node)
{
    using namespace atspibus;
    const std::optional<ObjectRef> object = objectOf(node);
    if (!object || m_stalled)
        return false;
    // Fresh: what the element offers now.
    m_facts.erase(keyOf(*object));
    const Facts *f = read(*object, kActions);
    if (!f || !f->actions)
        return false;
    static const QStringList kPress = {QStringLiteral("click"), QStringLiteral("press"), QStringLiteral("activate")};
    qint32 chosen = -1;
    qsizetype rank = kPress.size();
    for (qsizetype i = 0; i < f->actions->size() && i < 64; ++i) {
        const qsizetype at = kPress.indexOf(f->actions->at(i).toLower());
        if (at >= 0 && at < rank) {
            rank = at;
            chosen = qint32(i);
        }
    }
    if (chosen < 0)
        return false;
    std::optional<bool> done;
    m_batch->call(*object, kAction, "DoAction", {chosen}, [&done](DBusMessage *a) { done = boolOf(a); });
    const bool answered = runCalls();
    // A press changes what the application shows: nothing read before it holds.
    m_facts.clear();
    return answered && done.value_or(false);
}
