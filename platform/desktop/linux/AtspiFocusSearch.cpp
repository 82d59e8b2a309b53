#include "platform/desktop/linux/AtspiFocusSearch.h"

#include "platform/desktop/linux/AtspiLibrary.h"
#include "platform/linux/GObjectLibrary.h"

#include "platform/desktop/linux/AtspiError.h"
#include "platform/desktop/linux/AtspiFocusAnnouncements.h"
#include "platform/desktop/linux/AtspiReads.h"

namespace atspiaccess {

// The application accessible of a process, found once on the desktop.
AtspiAccessible *applicationOf(LinuxAccessibility::Worker &w, qint64 pid)
{
    if (AtspiAccessible *a = w.apps.value(pid)) {
        // Checked a moment ago: a process id does not pass to another
        // application that fast (the check is a round trip of its own).
        const auto checked = w.checked.constFind(pid);
        if (checked != w.checked.cend() && checked->isValid() && checked->elapsed() < kRecheckAfterMs)
            return a;
        Error err;
        if (atspilibrary::functions().atspi_accessible_get_process_id(a, &err) == guint(pid) && !err) {
            w.checked[pid].start();
            return a;
        }
        gobjectlibrary::functions().g_object_unref(a);
        w.apps.remove(pid);
        w.checked.remove(pid);
    }
    AtspiAccessible *desktop = atspilibrary::functions().atspi_get_desktop(0);
    if (!desktop)
        return nullptr;
    Error err;
    const gint n = atspilibrary::functions().atspi_accessible_get_child_count(desktop, &err);
    // Not on the bus a moment ago, and no application has joined since: the
    // walk over every application on the desktop is not made again.
    const auto miss = w.misses.constFind(pid);
    if (miss != w.misses.cend() && !err && miss->applications == n && miss->since.elapsed() < 1000) {
        gobjectlibrary::functions().g_object_unref(desktop);
        return nullptr;
    }
    AtspiAccessible *found = nullptr;
    for (gint i = 0; i < n && !found; ++i) {
        AtspiAccessible *app = atspilibrary::functions().atspi_accessible_get_child_at_index(desktop, i, &err);
        if (!app)
            continue;
        Error perr;
        if (atspilibrary::functions().atspi_accessible_get_process_id(app, &perr) == guint(pid) && !perr) {
            atspilibrary::functions().atspi_accessible_set_cache_mask(
                app, AtspiCache(ATSPI_CACHE_ROLE | ATSPI_CACHE_INTERFACES | ATSPI_CACHE_PARENT));
            found = app;
        } else {
            gobjectlibrary::functions().g_object_unref(app);
        }
    }
    gobjectlibrary::functions().g_object_unref(desktop);
    if (found) {
        w.apps.insert(pid, found);
        w.checked[pid].start();
        w.misses.remove(pid);
    } else if (!err) {
        if (w.misses.size() > 64)
            w.misses.clear();
        auto &m = w.misses[pid];
        m.applications = n;
        m.since.start();
    }
    return found;
}

AtspiAccessible *activeWindowOf(AtspiAccessible *app)
{
    Error err;
    const gint n = atspilibrary::functions().atspi_accessible_get_child_count(app, &err);
    AtspiAccessible *first = nullptr;
    for (gint i = 0; i < n; ++i) {
        AtspiAccessible *win = atspilibrary::functions().atspi_accessible_get_child_at_index(app, i, &err);
        if (!win)
            continue;
        if (hasState(win, ATSPI_STATE_ACTIVE)) {
            if (first)
                gobjectlibrary::functions().g_object_unref(first);
            return win;
        }
        if (!first)
            first = win;
        else
            gobjectlibrary::functions().g_object_unref(win);
    }
    return first;
}

namespace {

// How many elements one search reads at most, and how deep it goes.
constexpr int kSearchBudget = 4000;
constexpr int kDeepest = 40;
// Below the first focused element (a whole web page, when its document has
// the focus), at most this many.
constexpr int kBelowBudget = 500;
// How long a search that found nothing stands while no application
// announces the focus.
constexpr qint64 kEmptySearchKeptMs = 500;

struct Search {
    int budget = kSearchBudget;
    // Only into containers with the "showing" state (the first pass).
    bool showingOnly = true;
    // A container left out for want of "showing" though it was visible.
    bool leftOutVisible = false;
    // Only an editable text element counts as found; other focused
    // elements are searched through.
    bool textOnly = false;
};

AtspiAccessible *firstFocused(AtspiAccessible *root, int depth, Search &s);

bool hasText(AtspiAccessible *a)
{
    AtspiText *text = atspilibrary::functions().atspi_accessible_get_text_iface(a);
    if (!text)
        return false;
    gobjectlibrary::functions().g_object_unref(text);
    return true;
}

// Below a focused element, the focused element deepest in it (a container
// may keep the focused state while the field inside it has the keyboard
// focus); the element itself when none below is focused. Held.
AtspiAccessible *deepestFrom(AtspiAccessible *focused, int depth, Search &s)
{
    AtspiAccessible *at = focused;
    gobjectlibrary::ref(at);
    for (int level = depth; level < kDeepest && s.budget > 0; ++level) {
        AtspiAccessible *below = nullptr;
        Error err;
        const gint n = atspilibrary::functions().atspi_accessible_get_child_count(at, &err);
        for (gint i = 0; i < n && i < 500 && !below; ++i) {
            AtspiAccessible *child = atspilibrary::functions().atspi_accessible_get_child_at_index(at, i, &err);
            if (!child)
                continue;
            // The child's own search stops at its first focused element and
            // goes no deeper: the loop here does.
            below = firstFocused(child, level + 1, s);
            if (below != child)
                gobjectlibrary::functions().g_object_unref(child);
        }
        if (!below)
            break;
        gobjectlibrary::functions().g_object_unref(at);
        at = below;
    }
    return at;
}

// Depth first, the first element with the focused state (bounded), and
// below it the deepest focused one. A toolkit that sets "showing" leaves it
// off what does not show (a tab behind another, a folded pane), which is
// not searched in the first pass.
AtspiAccessible *firstFocused(AtspiAccessible *root, int depth, Search &s)
{
    if (depth > kDeepest || --s.budget < 0)
        return nullptr;
    AtspiStateSet *set = atspilibrary::functions().atspi_accessible_get_state_set(root);
    if (set) {
        const bool focused = atspilibrary::functions().atspi_state_set_contains(set, ATSPI_STATE_FOCUSED);
        const bool showing = atspilibrary::functions().atspi_state_set_contains(set, ATSPI_STATE_SHOWING);
        const bool visible = atspilibrary::functions().atspi_state_set_contains(set, ATSPI_STATE_VISIBLE);
        const bool editable = atspilibrary::functions().atspi_state_set_contains(set, ATSPI_STATE_EDITABLE);
        gobjectlibrary::functions().g_object_unref(set);
        if (focused && (!s.textOnly || (editable && hasText(root))))
            return root;
        if (!showing && depth > 1) {
            if (s.showingOnly) {
                s.leftOutVisible = s.leftOutVisible || visible;
                return nullptr;
            }
            if (!visible)
                return nullptr;
        }
    }
    Error err;
    const gint n = atspilibrary::functions().atspi_accessible_get_child_count(root, &err);
    for (gint i = 0; i < n && i < 500; ++i) {
        AtspiAccessible *child = atspilibrary::functions().atspi_accessible_get_child_at_index(root, i, &err);
        if (!child)
            continue;
        AtspiAccessible *hit = firstFocused(child, depth + 1, s);
        if (hit == child) {
            // Held by the caller from here on.
            return hit;
        }
        gobjectlibrary::functions().g_object_unref(child);
        if (hit)
            return hit;
    }
    return nullptr;
}

// The search from the window down, with the deepest focused element below
// the first one found.
AtspiAccessible *focusedIn(AtspiAccessible *window, Search &s)
{
    AtspiAccessible *first = firstFocused(window, 0, s);
    if (!first)
        return nullptr;
    if (first == window)
        gobjectlibrary::ref(first);
    // Counted apart: what was left of the search may be little.
    Search below = s;
    below.budget = kBelowBudget;
    AtspiAccessible *deepest = deepestFrom(first, 2, below);
    gobjectlibrary::functions().g_object_unref(first);
    return deepest;
}

} // namespace

AtspiAccessible *findFocusedTextField(AtspiAccessible *window)
{
    Search s;
    s.textOnly = true;
    // As findFocused: a second pass into every visible container where the
    // first left some out.
    for (;;) {
        AtspiAccessible *found = firstFocused(window, 0, s);
        if (found && found == window)
            gobjectlibrary::ref(found);
        if (found || !s.leftOutVisible || !s.showingOnly)
            return found;
        s.showingOnly = false;
        s.budget = kSearchBudget;
    }
}

AtspiAccessible *findFocused(AtspiAccessible *window)
{
    Search s;
    if (AtspiAccessible *found = focusedIn(window, s))
        return found;
    // GTK 4 sets "showing" on the window alone: its containers are visible
    // without it. Searched again, then, into every visible one.
    if (!s.leftOutVisible)
        return nullptr;
    s.showingOnly = false;
    s.budget = kSearchBudget;
    return focusedIn(window, s);
}

AtspiAccessible *keyboardFocusIn(LinuxAccessibility::Worker &w, AtspiAccessible *app, AtspiAccessible *window)
{
    if (AtspiAccessible *announced = announcedFocus(w, app); announced && hasState(announced, ATSPI_STATE_FOCUSED)) {
        gobjectlibrary::ref(announced);
        return announced;
    }
    if (!window)
        return nullptr;
    // A window without a focused element is searched whole (GTK 4's in two
    // passes): not again at every reading while nothing has announced the
    // focus since, for a moment.
    const QByteArray bus = app ? busNameOf(app) : QByteArray();
    if (const auto empty = w.emptySearches.constFind(bus); empty != w.emptySearches.cend()
        && empty->announcements == w.announcements && empty->since.isValid()
        && empty->since.elapsed() < kEmptySearchKeptMs)
        return nullptr;
    AtspiAccessible *found = findFocused(window);
    if (found) {
        w.emptySearches.remove(bus);
    } else {
        if (w.emptySearches.size() >= 256)
            w.emptySearches.clear();
        auto &empty = w.emptySearches[bus];
        empty.announcements = w.announcements;
        empty.since.start();
    }
    return found;
}

AtspiAccessible *topWindowOf(AtspiAccessible *a)
{
    Error err;
    AtspiAccessible *cur = a;
    gobjectlibrary::ref(cur);
    for (int i = 0; i < 64; ++i) {
        AtspiAccessible *parent = atspilibrary::functions().atspi_accessible_get_parent(cur, &err);
        if (!parent)
            break;
        if (atspilibrary::functions().atspi_accessible_get_role(parent, &err) == ATSPI_ROLE_APPLICATION) {
            gobjectlibrary::functions().g_object_unref(parent);
            return cur;
        }
        gobjectlibrary::functions().g_object_unref(cur);
        cur = parent;
    }
    gobjectlibrary::functions().g_object_unref(cur);
    return nullptr;
}

} // namespace atspiaccess
