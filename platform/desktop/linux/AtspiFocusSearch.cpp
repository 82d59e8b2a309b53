#include "platform/desktop/linux/AtspiFocusSearch.h"

#include "platform/desktop/linux/AtspiError.h"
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
        if (atspi_accessible_get_process_id(a, &err) == guint(pid) && !err) {
            w.checked[pid].start();
            return a;
        }
        g_object_unref(a);
        w.apps.remove(pid);
        w.checked.remove(pid);
    }
    AtspiAccessible *desktop = atspi_get_desktop(0);
    if (!desktop)
        return nullptr;
    Error err;
    const gint n = atspi_accessible_get_child_count(desktop, &err);
    // Not on the bus a moment ago, and no application has joined since: the
    // walk over every application on the desktop is not made again.
    const auto miss = w.misses.constFind(pid);
    if (miss != w.misses.cend() && !err && miss->applications == n && miss->since.elapsed() < 1000) {
        g_object_unref(desktop);
        return nullptr;
    }
    AtspiAccessible *found = nullptr;
    for (gint i = 0; i < n && !found; ++i) {
        AtspiAccessible *app = atspi_accessible_get_child_at_index(desktop, i, &err);
        if (!app)
            continue;
        Error perr;
        if (atspi_accessible_get_process_id(app, &perr) == guint(pid) && !perr) {
            atspi_accessible_set_cache_mask(app,
                                            AtspiCache(ATSPI_CACHE_ROLE | ATSPI_CACHE_INTERFACES | ATSPI_CACHE_PARENT));
            found = app;
        } else {
            g_object_unref(app);
        }
    }
    g_object_unref(desktop);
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
    const gint n = atspi_accessible_get_child_count(app, &err);
    AtspiAccessible *first = nullptr;
    for (gint i = 0; i < n; ++i) {
        AtspiAccessible *win = atspi_accessible_get_child_at_index(app, i, &err);
        if (!win)
            continue;
        if (hasState(win, ATSPI_STATE_ACTIVE)) {
            if (first)
                g_object_unref(first);
            return win;
        }
        if (!first)
            first = win;
        else
            g_object_unref(win);
    }
    return first;
}

namespace {

// Depth-first search for the element with the focused state (bounded).
AtspiAccessible *firstFocused(AtspiAccessible *root, int depth, int &budget)
{
    if (depth > 40 || --budget < 0)
        return nullptr;
    AtspiStateSet *set = atspi_accessible_get_state_set(root);
    if (set) {
        const bool focused = atspi_state_set_contains(set, ATSPI_STATE_FOCUSED);
        const bool showing = atspi_state_set_contains(set, ATSPI_STATE_SHOWING);
        g_object_unref(set);
        if (focused) {
            g_object_ref(root);
            return root;
        }
        if (!showing && depth > 1)
            return nullptr;
    }
    Error err;
    const gint n = atspi_accessible_get_child_count(root, &err);
    for (gint i = 0; i < n && i < 500; ++i) {
        AtspiAccessible *child = atspi_accessible_get_child_at_index(root, i, &err);
        if (!child)
            continue;
        AtspiAccessible *hit = firstFocused(child, depth + 1, budget);
        g_object_unref(child);
        if (hit)
            return hit;
    }
    return nullptr;
}

} // namespace

AtspiAccessible *findFocused(AtspiAccessible *window)
{
    int budget = 4000;
    return firstFocused(window, 0, budget);
}

AtspiAccessible *topWindowOf(AtspiAccessible *a)
{
    Error err;
    AtspiAccessible *cur = a;
    g_object_ref(cur);
    for (int i = 0; i < 64; ++i) {
        AtspiAccessible *parent = atspi_accessible_get_parent(cur, &err);
        if (!parent)
            break;
        if (atspi_accessible_get_role(parent, &err) == ATSPI_ROLE_APPLICATION) {
            g_object_unref(parent);
            return cur;
        }
        g_object_unref(cur);
        cur = parent;
    }
    g_object_unref(cur);
    return nullptr;
}

} // namespace atspiaccess
