#include "platform/desktop/linux/LinuxFrontmostApplication.h"
#include "platform/RegularFile.h"

#include <QFile>
#include <QMutex>
#include <QFileInfo>

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>
#include <xcb/xcb_icccm.h>
#include <xcb/res.h>

#include <cstdlib>
#include <utility>

struct LinuxFrontmostApplication::Ewmh {
    xcb_ewmh_connection_t c;
};

namespace {
template<typename T>
struct Reply {
    T *p = nullptr;
    explicit Reply(T *r) : p(r) {}
    ~Reply() { std::free(p); }
    Reply(const Reply &) = delete;
    Reply &operator=(const Reply &) = delete;
    T *operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};
} // namespace

namespace {
// The connection connectAhead() opened, until a reader takes it.
struct Ahead {
    xcb_connection_t *connection = nullptr;
    int screen = 0;
    xcb_ewmh_connection_t *ewmh = nullptr;
    xcb_intern_atom_cookie_t *cookies = nullptr;
};
QMutex aheadMutex;
Ahead ahead;
} // namespace

bool LinuxFrontmostApplication::connectAhead()
{
    QMutexLocker lock(&aheadMutex);
    if (ahead.connection)
        return true;
    int screen = 0;
    xcb_connection_t *c = xcb_connect(nullptr, &screen);
    if (!c || xcb_connection_has_error(c)) {
        if (c)
            xcb_disconnect(c);
        return false;
    }
    auto *ewmh = new xcb_ewmh_connection_t{};
    ahead = {c, screen, ewmh, xcb_ewmh_init_atoms(c, ewmh)};
    xcb_flush(c);
    return true;
}

LinuxFrontmostApplication::LinuxFrontmostApplication(const QByteArray &displayName)
{
    const char *name = displayName.isEmpty() ? nullptr : displayName.constData();
    auto *ewmh = new Ewmh{};
    xcb_connection_t *c = nullptr;
    xcb_intern_atom_cookie_t *cookies = nullptr;
    {
        QMutexLocker lock(&aheadMutex);
        if (!name && ahead.connection) {
            c = std::exchange(ahead.connection, nullptr);
            m_screen = ahead.screen;
            ewmh->c = *ahead.ewmh;
            delete std::exchange(ahead.ewmh, nullptr);
            cookies = std::exchange(ahead.cookies, nullptr);
        }
    }
    if (!c) {
        if (!name && qEnvironmentVariableIsEmpty("DISPLAY")) {
            delete ewmh;
            return;
        }
        c = xcb_connect(name, &m_screen);
        if (!c || xcb_connection_has_error(c)) {
            if (c)
                xcb_disconnect(c);
            delete ewmh;
            return;
        }
        cookies = xcb_ewmh_init_atoms(c, &ewmh->c);
    }
    if (!cookies || !xcb_ewmh_init_atoms_replies(&ewmh->c, cookies, nullptr)) {
        delete ewmh;
        xcb_disconnect(c);
        return;
    }
    m_connection = c;
    m_ewmh = ewmh;
    // The window manager says when the active window changes; between two
    // changes the answer is the one read last, without asking the server.
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, m_ewmh->c.screens[m_screen]->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
}

bool LinuxFrontmostApplication::activeWindowChanged() const
{
    bool changed = false;
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
            const auto *notify = reinterpret_cast<const xcb_property_notify_event_t *>(event);
            if (notify->atom == m_ewmh->c._NET_ACTIVE_WINDOW)
                changed = true;
        } else if ((event->response_type & 0x7f) == XCB_DESTROY_NOTIFY) {
            // A watched focus window (no window manager) went.
            changed = true;
        }
        std::free(event);
    }
    return changed || xcb_connection_has_error(m_connection);
}

LinuxFrontmostApplication::~LinuxFrontmostApplication()
{
    if (m_ewmh) {
        xcb_ewmh_connection_wipe(&m_ewmh->c);
        delete m_ewmh;
    }
    if (m_connection)
        xcb_disconnect(m_connection);
}

bool LinuxFrontmostApplication::isAvailable() const
{
    return m_connection != nullptr;
}

quint64 LinuxFrontmostApplication::activeWindow(bool *fromWindowManager) const
{
    xcb_window_t active = 0;
    *fromWindowManager = false;
    // Both questions at once: one round trip.
    const xcb_get_property_cookie_t activeCookie = xcb_ewmh_get_active_window(&m_ewmh->c, m_screen);
    const xcb_get_input_focus_cookie_t focusCookie = xcb_get_input_focus(m_connection);
    // A window manager keeps the property; it names none while no window
    // is active (the last one minimised), whatever then holds the input
    // focus (the manager's own window): nothing is in front.
    const bool managed = xcb_ewmh_get_active_window_reply(&m_ewmh->c, activeCookie, &active, nullptr);
    Reply<xcb_get_input_focus_reply_t> focus(xcb_get_input_focus_reply(m_connection, focusCookie, nullptr));
    if (managed) {
        *fromWindowManager = true;
        return active;
    }
    // No window manager: the window holding the input focus.
    if (!focus || focus->focus == XCB_NONE || focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT)
        return 0;
    return focus->focus;
}

quint64 LinuxFrontmostApplication::windowNamingProcess(quint64 focusWindow) const
{
    // Walked up to the first window that names its process.
    xcb_window_t w = xcb_window_t(focusWindow);
    const xcb_window_t root = m_ewmh->c.screens[m_screen]->root;
    xcb_window_t topLevel = 0;
    for (int depth = 0; w != 0 && w != root && depth < 32; ++depth) {
        uint32_t pid = 0;
        if (xcb_ewmh_get_wm_pid_reply(&m_ewmh->c, xcb_ewmh_get_wm_pid(&m_ewmh->c, w), &pid, nullptr) && pid)
            return w;
        Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, w), nullptr));
        if (!tree)
            return 0;
        if (tree->parent == root)
            topLevel = w;
        w = tree->parent;
    }
    // A toolkit that does not name its process (Tk): the top-level window,
    // whose process the X server knows.
    return topLevel && pidOfWindow(topLevel) ? topLevel : 0;
}

qint64 LinuxFrontmostApplication::pidOfWindow(quint64 window) const
{
    uint32_t pid = 0;
    if (xcb_ewmh_get_wm_pid_reply(&m_ewmh->c, xcb_ewmh_get_wm_pid(&m_ewmh->c, xcb_window_t(window)), &pid, nullptr)
        && pid)
        return pid;
    // The X server's own record of the client that made the window (the
    // X-Resource extension), for local clients.
    const xcb_query_extension_reply_t *res = xcb_get_extension_data(m_connection, &xcb_res_id);
    if (!res || !res->present)
        return 0;
    xcb_res_client_id_spec_t spec{xcb_window_t(window), XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    Reply<xcb_res_query_client_ids_reply_t> ids(
        xcb_res_query_client_ids_reply(m_connection, xcb_res_query_client_ids(m_connection, 1, &spec), nullptr));
    if (!ids)
        return 0;
    for (auto it = xcb_res_query_client_ids_ids_iterator(ids.p); it.rem > 0; xcb_res_client_id_value_next(&it)) {
        if ((it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) && it.data->length >= 4)
            return qint64(*xcb_res_client_id_value_value(it.data));
    }
    return 0;
}

std::optional<RunningApplication> LinuxFrontmostApplication::applicationOfWindow(quint64 window) const
{
    if (!m_connection || window == 0)
        return std::nullopt;
    const qint64 pid = pidOfWindow(window);
    if (pid == 0)
        return std::nullopt;
    RunningApplication app;
    app.pid = pid;
    app.window = window;
    xcb_icccm_get_wm_class_reply_t wmClass;
    if (xcb_icccm_get_wm_class_reply(m_connection, xcb_icccm_get_wm_class(m_connection, xcb_window_t(window)), &wmClass,
                                     nullptr)) {
        app.name = QString::fromUtf8(wmClass.class_name);
        app.desktopId = app.name.toLower();
        xcb_icccm_get_wm_class_reply_wipe(&wmClass);
    }
    app.executable = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
    return app;
}

QString LinuxFrontmostApplication::windowTitle(quint64 window) const
{
    QMutexLocker lock(&m_mutex);
    if (!m_connection || window == 0)
        return {};
    const xcb_window_t w = xcb_window_t(window);
    // Both asked at once: one round trip.
    const xcb_get_property_cookie_t utf8Cookie = xcb_ewmh_get_wm_name(&m_ewmh->c, w);
    const xcb_get_property_cookie_t plainCookie = xcb_icccm_get_wm_name(m_connection, w);
    QString title;
    xcb_ewmh_get_utf8_strings_reply_t utf8;
    if (xcb_ewmh_get_wm_name_reply(&m_ewmh->c, utf8Cookie, &utf8, nullptr)) {
        title = QString::fromUtf8(utf8.strings, int(utf8.strings_len));
        xcb_ewmh_get_utf8_strings_reply_wipe(&utf8);
    }
    xcb_icccm_get_text_property_reply_t plain;
    if (xcb_icccm_get_wm_name_reply(m_connection, plainCookie, &plain, nullptr)) {
        if (title.isEmpty())
            title = plain.encoding == m_ewmh->c.UTF8_STRING ? QString::fromUtf8(plain.name, int(plain.name_len))
                                                            : QString::fromLatin1(plain.name, int(plain.name_len));
        xcb_icccm_get_text_property_reply_wipe(&plain);
    }
    // A terminating NUL some clients include.
    while (title.endsWith(QChar(0)))
        title.chop(1);
    return title;
}

std::optional<qint64> LinuxFrontmostApplication::primaryOwnerPid() const
{
    QMutexLocker lock(&m_mutex);
    if (!m_connection)
        return std::nullopt;
    Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, XCB_ATOM_PRIMARY), nullptr));
    if (!owner || owner->owner == XCB_NONE)
        return std::nullopt;
    const qint64 pid = pidOfWindow(owner->owner);
    if (pid == 0)
        return std::nullopt;
    return pid;
}

std::optional<RunningApplication> LinuxFrontmostApplication::clipboardOwner() const
{
    QMutexLocker lock(&m_mutex);
    if (!m_connection)
        return std::nullopt;
    static const char kClipboard[] = "CLIPBOARD";
    Reply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 1, quint16(sizeof kClipboard - 1), kClipboard), nullptr));
    if (!atom || atom->atom == XCB_NONE)
        return std::nullopt;
    Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, atom->atom), nullptr));
    if (!owner || owner->owner == XCB_NONE)
        return std::nullopt;
    const qint64 pid = pidOfWindow(owner->owner);
    if (pid == 0)
        return std::nullopt;
    // Named as its windows name it: the owner's class, else that of the
    // process's shown window, else the process's own name.
    std::optional<RunningApplication> app = applicationOfWindow(owner->owner);
    if (app && app->name.isEmpty()) {
        if (const quint64 shown = windowOfPid(pid))
            if (const std::optional<RunningApplication> ofShown = applicationOfWindow(shown))
                app = ofShown;
    }
    if (app && app->name.isEmpty()) {
        if (const auto comm = regularfile::readHead(QStringLiteral("/proc/%1/comm").arg(pid), 256).bytes)
            app->name = QString::fromLocal8Bit(*comm).trimmed();
        app->window = 0;
    }
    return app;
}

std::optional<RunningApplication> LinuxFrontmostApplication::frontmost() const
{
    QMutexLocker lock(&m_mutex);
    if (!m_connection)
        return std::nullopt;
    if (activeWindowChanged()) {
        m_cached.reset();
        m_focusWindow = 0;
    }
    if (m_cached)
        return *m_cached;
    bool fromWindowManager = false;
    const quint64 window = activeWindow(&fromWindowManager);
    if (fromWindowManager) {
        m_cached.emplace(window ? applicationOfWindow(window) : std::nullopt);
        return *m_cached;
    }
    // Without a window manager nothing announces focus changes, so the focus
    // is asked for each time; the application of a focus window is known
    // until that window goes (its destruction is watched).
    if (window == 0)
        return std::nullopt;
    if (window == m_focusWindow)
        return m_focusApplication;
    const std::optional<RunningApplication> app = applicationOfWindow(windowNamingProcess(window));
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_connection, xcb_window_t(window), XCB_CW_EVENT_MASK, &mask);
    xcb_flush(m_connection);
    m_focusWindow = window;
    m_focusApplication = app;
    return app;
}

bool LinuxFrontmostApplication::isRunning(qint64 pid) const
{
    return pid > 0 && QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid));
}

quint64 LinuxFrontmostApplication::windowOfPid(qint64 pid) const
{
    auto pidOf = [this](xcb_window_t w) { return pidOfWindow(w); };
    xcb_ewmh_get_windows_reply_t clients;
    if (xcb_ewmh_get_client_list_reply(&m_ewmh->c, xcb_ewmh_get_client_list(&m_ewmh->c, m_screen), &clients, nullptr)) {
        quint64 found = 0;
        for (uint32_t i = 0; i < clients.windows_len && !found; ++i)
            if (pidOf(clients.windows[i]) == pid)
                found = clients.windows[i];
        xcb_ewmh_get_windows_reply_wipe(&clients);
        if (found)
            return found;
    }
    const xcb_window_t root = m_ewmh->c.screens[m_screen]->root;
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, root), nullptr));
    if (!tree)
        return 0;
    const xcb_window_t *children = xcb_query_tree_children(tree.p);
    // Topmost first.
    for (int i = xcb_query_tree_children_length(tree.p) - 1; i >= 0; --i) {
        Reply<xcb_get_window_attributes_reply_t> attrs(xcb_get_window_attributes_reply(
            m_connection, xcb_get_window_attributes(m_connection, children[i]), nullptr));
        if (attrs && attrs->map_state == XCB_MAP_STATE_VIEWABLE && pidOf(children[i]) == pid)
            return children[i];
    }
    return 0;
}

bool LinuxFrontmostApplication::activate(const RunningApplication &application)
{
    QMutexLocker lock(&m_mutex);
    if (!m_connection)
        return false;
    const xcb_window_t window = xcb_window_t(application.window ? application.window : windowOfPid(application.pid));
    if (!window)
        return false;
    xcb_window_t wmCheck = 0;
    const bool hasWindowManager = xcb_ewmh_get_supporting_wm_check_reply(
                                      &m_ewmh->c,
                                      xcb_ewmh_get_supporting_wm_check(&m_ewmh->c, m_ewmh->c.screens[m_screen]->root),
                                      &wmCheck, nullptr)
        && wmCheck != 0;
    if (hasWindowManager) {
        xcb_ewmh_request_change_active_window(&m_ewmh->c, m_screen, window, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER,
                                              XCB_CURRENT_TIME, XCB_NONE);
    } else {
        const uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(m_connection, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
    }
    return xcb_flush(m_connection) > 0;
}

QList<RunningApplication> LinuxFrontmostApplication::taskbarApplications() const
{
    QMutexLocker lock(&m_mutex);
    QList<RunningApplication> apps;
    if (!m_connection)
        return apps;
    xcb_ewmh_get_windows_reply_t clients;
    if (!xcb_ewmh_get_client_list_reply(&m_ewmh->c, xcb_ewmh_get_client_list(&m_ewmh->c, m_screen), &clients, nullptr))
        return apps;
    QList<qint64> seen;
    for (uint32_t i = 0; i < clients.windows_len; ++i) {
        const xcb_window_t w = clients.windows[i];
        bool skip = false;
        xcb_ewmh_get_atoms_reply_t state;
        if (xcb_ewmh_get_wm_state_reply(&m_ewmh->c, xcb_ewmh_get_wm_state(&m_ewmh->c, w), &state, nullptr)) {
            for (uint32_t j = 0; j < state.atoms_len; ++j)
                skip = skip || state.atoms[j] == m_ewmh->c._NET_WM_STATE_SKIP_TASKBAR;
            xcb_ewmh_get_atoms_reply_wipe(&state);
        }
        if (skip)
            continue;
        const std::optional<RunningApplication> app = applicationOfWindow(w);
        if (!app || app->name.isEmpty() || seen.contains(app->pid))
            continue;
        seen << app->pid;
        apps << *app;
    }
    xcb_ewmh_get_windows_reply_wipe(&clients);
    return apps;
}

bool LinuxFrontmostApplication::iconifyActiveWindow()
{
    QMutexLocker lock(&m_mutex);
    if (!m_connection)
        return false;
    bool fromWindowManager = false;
    quint64 active = activeWindow(&fromWindowManager);
    if (!fromWindowManager)
        active = windowNamingProcess(active);
    const xcb_window_t window = xcb_window_t(active);
    if (!window)
        return false;
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(m_connection, 0, 15, "WM_CHANGE_STATE");
    Reply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(m_connection, cookie, nullptr));
    if (!atom)
        return false;
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom->atom;
    event.data.data32[0] = XCB_ICCCM_WM_STATE_ICONIC;
    const xcb_window_t root = m_ewmh->c.screens[m_screen]->root;
    xcb_send_event(m_connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&event));
    return xcb_flush(m_connection) > 0;
}
