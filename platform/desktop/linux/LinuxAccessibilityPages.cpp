#include "platform/desktop/linux/LinuxAccessibility.h"

#include "platform/desktop/linux/AtspiLibrary.h"
#include "platform/linux/GObjectLibrary.h"

#include "platform/desktop/linux/AtspiElement.h"
#include "platform/desktop/linux/AtspiError.h"
#include "platform/desktop/linux/AtspiFieldCalls.h"
#include "platform/desktop/linux/AtspiFocusSearch.h"
#include "platform/desktop/linux/AtspiReads.h"
#include "platform/desktop/linux/AtspiWorkerCall.h"
#include "platform/desktop/linux/LinuxAccessibilityWorker.h"

#include <QHash>

#include <functional>
#include <optional>
#include <vector>

// The web document around an element and the texts of its page.

using namespace atspiaccess;

QCoro::Task<ElementRef> LinuxAccessibility::selectionHolder(ElementRef element)
{
    AtspiAccessible *a = accOf(element);
    if (!m_trusted.load() || !a)
        co_return ElementRef();
    const bool qt = qtOffsetsOf(element);
    // A named awaitable: GCC destroys temporaries of a co_await expression twice.
    WorkerCall<ElementRef> call{
        m_worker,
        &m_home,
        [a, qt, element]() -> ElementRef {
            // How far down a placeholder is followed.
            constexpr int kLevels = 4;
            AtspiAccessible *cur = a;
            gobjectlibrary::ref(cur);
            ElementRef out;
            for (int level = 0; cur && level <= kLevels; ++level) {
                AtspiText *text = atspilibrary::functions().atspi_accessible_get_text_iface(cur);
                if (!text)
                    break;
                Error err;
                QString selected;
                int start = -1;
                if (atspilibrary::functions().atspi_text_get_n_selections(text, &err) > 0 && !err) {
                    if (AtspiRange *r = atspilibrary::functions().atspi_text_get_selection(text, 0, &err)) {
                        if (!err && r->end_offset > r->start_offset) {
                            selected = takeString(atspilibrary::functions().atspi_text_get_text(text, r->start_offset,
                                                                                                r->end_offset, &err));
                            start = r->start_offset;
                        }
                        g_free(r);
                    }
                }
                gobjectlibrary::functions().g_object_unref(text);
                if (err || start < 0)
                    break;
                const QString bare = selected.trimmed();
                if (level > 0 && !bare.isEmpty() && bare != QString(QChar(0xFFFC))) {
                    out = std::make_shared<AtspiElement>(cur, qt);
                    break;
                }
                // One child object only: a selection over several is read whole elsewhere.
                if (bare != QString(QChar(0xFFFC)))
                    break;
                const int at = start + int(selected.indexOf(QChar(0xFFFC)));
                AtspiHypertext *hypertext = atspilibrary::functions().atspi_accessible_get_hypertext_iface(cur);
                if (!hypertext)
                    break;
                AtspiAccessible *child = nullptr;
                const int index = atspilibrary::functions().atspi_hypertext_get_link_index(hypertext, at, &err);
                if (!err && index >= 0) {
                    if (AtspiHyperlink *link = atspilibrary::functions().atspi_hypertext_get_link(hypertext, index,
                                                                                                  &err)) {
                        if (!err)
                            child = atspilibrary::functions().atspi_hyperlink_get_object(link, 0, &err);
                        gobjectlibrary::functions().g_object_unref(link);
                    }
                }
                gobjectlibrary::functions().g_object_unref(hypertext);
                if (err && child) {
                    gobjectlibrary::functions().g_object_unref(child);
                    child = nullptr;
                }
                gobjectlibrary::functions().g_object_unref(cur);
                cur = child;
            }
            if (cur)
                gobjectlibrary::functions().g_object_unref(cur);
            return out;
        },
        {}};
    co_return co_await call;
}

QCoro::Task<ElementRef> LinuxAccessibility::webDocumentOf(ElementRef element)
{
    AtspiAccessible *a = accOf(element);
    if (!m_trusted.load() || !a)
        co_return ElementRef();
    const bool qt = qtOffsetsOf(element);
    // A named awaitable: GCC destroys temporaries of a co_await expression twice.
    WorkerCall<ElementRef> call{
        m_worker,
        &m_home,
        [a, qt, element]() -> ElementRef {
            AtspiAccessible *cur = a;
            gobjectlibrary::ref(cur);
            ElementRef out;
            for (int i = 0; cur && i < 64; ++i) {
                Error err;
                const AtspiRole role = atspilibrary::functions().atspi_accessible_get_role(cur, &err);
                if (err || role == ATSPI_ROLE_APPLICATION)
                    break;
                if (role == ATSPI_ROLE_DOCUMENT_WEB) {
                    out = std::make_shared<AtspiElement>(cur, qt);
                    break;
                }
                AtspiAccessible *next = atspilibrary::functions().atspi_accessible_get_parent(cur, &err);
                gobjectlibrary::functions().g_object_unref(cur);
                cur = err ? nullptr : next;
                if (err && next)
                    gobjectlibrary::functions().g_object_unref(next);
            }
            if (cur)
                gobjectlibrary::functions().g_object_unref(cur);
            return out;
        },
        {}};
    co_return co_await call;
}

namespace {

// The elements below `root` of any of `roles`, in the document's order, each
// held, at most `most`, through its collection in one call; none when it has
// no collection or the call failed.
std::optional<std::vector<AtspiAccessible *>> collectionMatchesOfRoles(AtspiAccessible *root,
                                                                       const QList<AtspiRole> &wanted, int most)
{
    AtspiCollection *collection = atspilibrary::functions().atspi_accessible_get_collection_iface(root);
    if (!collection)
        return std::nullopt;
    GArray *roles = g_array_new(FALSE, FALSE, sizeof(AtspiRole));
    for (AtspiRole role : wanted)
        g_array_append_val(roles, role);
    AtspiMatchRule *rule = atspilibrary::functions().atspi_match_rule_new(
        nullptr, ATSPI_Collection_MATCH_ALL, nullptr, ATSPI_Collection_MATCH_ALL, roles, ATSPI_Collection_MATCH_ANY,
        nullptr, ATSPI_Collection_MATCH_ALL, FALSE);
    g_array_free(roles, TRUE);
    Error err;
    GArray *matches = rule ? atspilibrary::functions().atspi_collection_get_matches(
                          collection, rule, ATSPI_Collection_SORT_ORDER_CANONICAL, most, TRUE, &err)
                           : nullptr;
    if (rule)
        gobjectlibrary::functions().g_object_unref(rule);
    gobjectlibrary::functions().g_object_unref(collection);
    std::vector<AtspiAccessible *> out;
    if (matches) {
        for (guint i = 0; i < matches->len; ++i) {
            AtspiAccessible *found = g_array_index(matches, AtspiAccessible *, i);
            if (!found)
                continue;
            if (int(out.size()) < most)
                out.push_back(found);
            else
                gobjectlibrary::functions().g_object_unref(found);
        }
        g_array_free(matches, TRUE);
    }
    if (!err && rule)
        return out;
    for (AtspiAccessible *held : out)
        gobjectlibrary::functions().g_object_unref(held);
    return std::nullopt;
}

} // namespace

QCoro::Task<ElementRef> LinuxAccessibility::webDocumentIn(qint64 pid)
{
    if (!m_trusted.load())
        co_return ElementRef();
    Worker *w = m_worker;
    // A named awaitable: GCC destroys temporaries of a co_await expression twice.
    WorkerCall<ElementRef> call{
        m_worker,
        &m_home,
        [w, pid]() -> ElementRef {
            AtspiAccessible *app = applicationOf(*w, pid);
            AtspiAccessible *window = app ? activeWindowOf(app) : nullptr;
            if (!window)
                return ElementRef();
            ElementRef out;
            // A browser holds a few documents (its tabs, its own pages): the one that shows.
            if (const auto documents = collectionMatchesOfRoles(window, {ATSPI_ROLE_DOCUMENT_WEB}, 16)) {
                for (AtspiAccessible *found : *documents) {
                    if (!out && hasState(found, ATSPI_STATE_SHOWING))
                        out = std::make_shared<AtspiElement>(found, false);
                    gobjectlibrary::functions().g_object_unref(found);
                }
            }
            gobjectlibrary::functions().g_object_unref(window);
            return out;
        },
        {}};
    co_return co_await call;
}

namespace {

// Roles of a web document's elements that hold text of their own.
const QList<AtspiRole> &pageTextRoles()
{
    static const QList<AtspiRole> roles{
        ATSPI_ROLE_PARAGRAPH,         ATSPI_ROLE_HEADING,     ATSPI_ROLE_STATIC, ATSPI_ROLE_SECTION,
        ATSPI_ROLE_LIST_ITEM,         ATSPI_ROLE_TABLE_CELL,  ATSPI_ROLE_LABEL,  ATSPI_ROLE_LINK,
        ATSPI_ROLE_CAPTION,           ATSPI_ROLE_BLOCK_QUOTE, ATSPI_ROLE_TEXT,   ATSPI_ROLE_ARTICLE,
        ATSPI_ROLE_DESCRIPTION_VALUE, ATSPI_ROLE_FOOTNOTE,    ATSPI_ROLE_MARK};
    return roles;
}

// The document's elements of those roles in the document's order, each
// held, at most `most`: through its collection in one call where it has
// one, else a walk of at most `most` * 4 elements.
std::vector<AtspiAccessible *> pageTextElements(AtspiAccessible *page, int most)
{
    if (auto found = collectionMatchesOfRoles(page, pageTextRoles(), most))
        return std::move(*found);
    std::vector<AtspiAccessible *> out;
    // A toolkit without the collection: the tree, depth first.
    int budget = most * 4;
    std::function<void(AtspiAccessible *, int)> walk = [&](AtspiAccessible *node, int depth) {
        Error err;
        const gint n = atspilibrary::functions().atspi_accessible_get_child_count(node, &err);
        for (gint i = 0; !err && i < n && budget > 0 && int(out.size()) < most; ++i) {
            AtspiAccessible *child = atspilibrary::functions().atspi_accessible_get_child_at_index(node, i, &err);
            if (!child)
                continue;
            --budget;
            Error roleErr;
            const AtspiRole role = atspilibrary::functions().atspi_accessible_get_role(child, &roleErr);
            if (!roleErr && pageTextRoles().contains(role)) {
                gobjectlibrary::ref(child);
                out.push_back(child);
            }
            if (depth < 40)
                walk(child, depth + 1);
            gobjectlibrary::functions().g_object_unref(child);
        }
    };
    walk(page, 0);
    return out;
}

// An element's text with each child object's text in place of its U+FFFC
// (the children in order), and where `target`'s own text begins in it (-1:
// not inside). False when the element has no text, the text grows to
// `maxUnits` or the elements read exceed the budget.
struct Flattened {
    QString text;
    qint64 targetAt = -1;
};
bool flatten(AtspiAccessible *node, AtspiAccessible *target, qint64 maxUnits, int &budget,
             QHash<AtspiAccessible *, Flattened> &memo, Flattened &out)
{
    if (const auto known = memo.constFind(node); known != memo.cend()) {
        if (known->targetAt >= 0)
            out.targetAt = out.text.size() + known->targetAt;
        out.text += known->text;
        return out.text.size() < maxUnits;
    }
    if (--budget < 0)
        return false;
    AtspiText *text = atspilibrary::functions().atspi_accessible_get_text_iface(node);
    if (!text)
        return false;
    Error err;
    const QString own = takeString(atspilibrary::functions().atspi_text_get_text(text, 0, -1, &err));
    gobjectlibrary::functions().g_object_unref(text);
    if (err)
        return false;
    Flattened mine;
    if (node == target)
        mine.targetAt = 0;
    gint child = 0;
    for (const QChar unit : own) {
        if (unit != QChar(0xFFFC)) {
            mine.text += unit;
        } else {
            Error childErr;
            AtspiAccessible *object = atspilibrary::functions().atspi_accessible_get_child_at_index(node, child++,
                                                                                                    &childErr);
            if (object) {
                Flattened inner;
                const bool ok = flatten(object, target, maxUnits, budget, memo, inner);
                gobjectlibrary::functions().g_object_unref(object);
                if (!ok && budget < 0)
                    return false;
                if (inner.targetAt >= 0)
                    mine.targetAt = mine.text.size() + inner.targetAt;
                mine.text += inner.text;
            }
        }
        if (mine.text.size() >= maxUnits)
            return false;
    }
    memo.insert(node, mine);
    if (mine.targetAt >= 0)
        out.targetAt = out.text.size() + mine.targetAt;
    out.text += mine.text;
    return out.text.size() < maxUnits;
}

} // namespace

QCoro::Task<QList<Accessibility::PageText>> LinuxAccessibility::pageTextsHolding(ElementRef page, QString needle,
                                                                                 int limit)
{
    AtspiAccessible *a = accOf(page);
    if (!m_trusted.load() || !a || needle.isEmpty() || limit <= 0)
        co_return QList<PageText>();
    const bool qt = qtOffsetsOf(page);
    // A named awaitable: GCC destroys temporaries of a co_await expression twice.
    WorkerCall<QList<PageText>> call{
        m_worker,
        &m_home,
        [a, qt, needle, limit, page]() -> QList<PageText> {
            QList<PageText> out;
            const std::vector<AtspiAccessible *> elements = pageTextElements(a, 2000);
            // Their texts in one exchange.
            atspifield::Calls calls(kCallTimeoutMs);
            std::vector<int> texts;
            texts.reserve(elements.size());
            for (AtspiAccessible *e : elements)
                texts.push_back(calls.method(e, atspifield::kTextInterface, "GetText", 0, -1));
            calls.run();
            for (size_t i = 0; i < elements.size(); ++i) {
                if (out.size() < limit)
                    if (const std::optional<QString> text = calls.stringOf(texts[i]); text && text->contains(needle))
                        out.append(PageText{std::make_shared<AtspiElement>(elements[i], qt), *text});
                gobjectlibrary::functions().g_object_unref(elements[i]);
            }
            return out;
        },
        {}};
    co_return co_await call;
}

QCoro::Task<QList<Accessibility::EnclosingText>> LinuxAccessibility::enclosingTexts(ElementRef element, int levels,
                                                                                    qint64 maxUnits)
{
    AtspiAccessible *a = accOf(element);
    if (!m_trusted.load() || !a)
        co_return QList<EnclosingText>();
    // A named awaitable: GCC destroys temporaries of a co_await expression twice.
    WorkerCall<QList<EnclosingText>> call{
        m_worker,
        &m_home,
        [a, levels, maxUnits, element]() -> QList<EnclosingText> {
            QList<EnclosingText> out;
            QHash<AtspiAccessible *, Flattened> memo;
            // At most this many elements read in all.
            int budget = 400;
            AtspiAccessible *cur = a;
            gobjectlibrary::ref(cur);
            for (int level = 0; level < levels; ++level) {
                Error err;
                AtspiAccessible *parent = atspilibrary::functions().atspi_accessible_get_parent(cur, &err);
                if (!parent || err) {
                    if (parent)
                        gobjectlibrary::functions().g_object_unref(parent);
                    break;
                }
                // The child stays held while its parent's text is read
                // (the memo knows it by address).
                const AtspiRole role = atspilibrary::functions().atspi_accessible_get_role(parent, &err);
                Flattened flat;
                const bool read = !err && role != ATSPI_ROLE_DOCUMENT_WEB && role != ATSPI_ROLE_APPLICATION
                    && flatten(parent, a, maxUnits, budget, memo, flat) && flat.targetAt >= 0;
                gobjectlibrary::functions().g_object_unref(cur);
                cur = parent;
                if (!read)
                    break;
                out.append(EnclosingText{flat.text, flat.targetAt});
            }
            if (cur)
                gobjectlibrary::functions().g_object_unref(cur);
            return out;
        },
        {}};
    co_return co_await call;
}

QCoro::Task<bool> LinuxAccessibility::isPlainText(ElementRef element)
{
    AtspiAccessible *a = accOf(element);
    if (!m_trusted.load() || !a)
        co_return false;
    // A named awaitable: GCC destroys temporaries of a co_await expression twice.
    WorkerCall<bool> call{
        m_worker,
        &m_home,
        [a, element]() -> bool {
            static const QList<AtspiRole> interactive{
                ATSPI_ROLE_LINK,         ATSPI_ROLE_PUSH_BUTTON, ATSPI_ROLE_TOGGLE_BUTTON, ATSPI_ROLE_CHECK_BOX,
                ATSPI_ROLE_RADIO_BUTTON, ATSPI_ROLE_COMBO_BOX,   ATSPI_ROLE_ENTRY,         ATSPI_ROLE_PASSWORD_TEXT,
                ATSPI_ROLE_SLIDER,       ATSPI_ROLE_PAGE_TAB,    ATSPI_ROLE_MENU_ITEM,     ATSPI_ROLE_SPIN_BUTTON,
                ATSPI_ROLE_MENU,         ATSPI_ROLE_LIST_BOX};
            AtspiAccessible *at = a;
            gobjectlibrary::ref(at);
            bool plain = false;
            for (int depth = 0; depth < 60 && at; ++depth) {
                Error err;
                const AtspiRole role = atspilibrary::functions().atspi_accessible_get_role(at, &err);
                if (err)
                    break;
                if (role == ATSPI_ROLE_DOCUMENT_WEB) {
                    plain = true;
                    break;
                }
                // Controls, and text one can edit, take a click as input.
                if (interactive.contains(role) || hasState(at, ATSPI_STATE_EDITABLE))
                    break;
                if (depth <= 3) {
                    bool pressable = false;
                    if (AtspiAction *action = atspilibrary::functions().atspi_accessible_get_action_iface(at)) {
                        Error actionErr;
                        const gint n = atspilibrary::functions().atspi_action_get_n_actions(action, &actionErr);
                        for (gint i = 0; i < n && !actionErr && !pressable; ++i) {
                            const QString name = takeString(atspilibrary::functions().atspi_action_get_action_name(
                                                                action, i, &actionErr))
                                                     .toLower();
                            pressable = name == QLatin1String("click") || name == QLatin1String("press")
                                || name == QLatin1String("activate") || name == QLatin1String("jump");
                        }
                        gobjectlibrary::functions().g_object_unref(action);
                    }
                    if (pressable)
                        break;
                }
                Error parentErr;
                AtspiAccessible *parent = atspilibrary::functions().atspi_accessible_get_parent(at, &parentErr);
                gobjectlibrary::functions().g_object_unref(at);
                at = parentErr ? nullptr : parent;
                if (parentErr && parent)
                    gobjectlibrary::functions().g_object_unref(parent);
            }
            if (at)
                gobjectlibrary::functions().g_object_unref(at);
            return plain;
        },
        {}};
    co_return co_await call;
}

QCoro::Task<std::optional<QString>> LinuxAccessibility::documentURL(ElementRef element)
{
    AtspiAccessible *a = accOf(element);
    if (!m_trusted.load() || !a)
        co_return std::nullopt;
    // A named awaitable: GCC destroys temporaries of a co_await expression twice.
    WorkerCall<std::optional<QString>> call{
        m_worker,
        &m_home,
        [a, element]() -> std::optional<QString> {
            // The nearest web document at or above the element (at most 64 levels).
            Error err;
            AtspiAccessible *cur = a;
            gobjectlibrary::ref(cur);
            for (int i = 0; cur && i < 64; ++i) {
                Error rerr;
                if (atspilibrary::functions().atspi_accessible_get_role(cur, &rerr) == ATSPI_ROLE_DOCUMENT_WEB && !rerr)
                    break;
                AtspiAccessible *next = atspilibrary::functions().atspi_accessible_get_parent(cur, &err);
                gobjectlibrary::functions().g_object_unref(cur);
                cur = next;
            }
            if (!cur)
                return std::nullopt;
            std::optional<QString> out;
            Error rerr;
            if (atspilibrary::functions().atspi_accessible_get_role(cur, &rerr) == ATSPI_ROLE_DOCUMENT_WEB && !rerr) {
                if (AtspiDocument *doc = atspilibrary::functions().atspi_accessible_get_document_iface(cur)) {
                    // Toolkits name the attribute differently.
                    for (const char *name : {"DocURL", "URI", "URL"}) {
                        Error derr;
                        const QString v = takeString(
                            atspilibrary::functions().atspi_document_get_document_attribute_value(
                                doc, const_cast<gchar *>(name), &derr));
                        if (!derr && !v.trimmed().isEmpty()) {
                            out = v.trimmed();
                            break;
                        }
                    }
                    gobjectlibrary::functions().g_object_unref(doc);
                }
            }
            gobjectlibrary::functions().g_object_unref(cur);
            return out;
        },
        {}};
    co_return co_await call;
}
