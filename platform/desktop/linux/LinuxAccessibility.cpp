#include "platform/desktop/linux/LinuxAccessibility.h"

#include "platform/desktop/AccessibleTree.h"
#include "platform/desktop/linux/AtspiBatch.h"
#include "platform/desktop/linux/AtspiTree.h"
#include "platform/desktop/SelectedTextWalk.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QHash>
#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <coroutine>
#include <functional>
#include <optional>
#include <vector>

#undef signals // GLib headers use the word
#include <atspi/atspi.h>
#include <dbus/dbus.h>

#include "platform/desktop/linux/AtspiFieldCalls.h"

#include <dlfcn.h>

#include <cstring>
#include <mutex>
#include <string>

// ---- libatspi's connections to single applications -------------------------
//
// For each application that offers one, libatspi opens a private connection
// straight to it and hands that connection to the process's default GLib
// context, the GUI thread's, again at every call it makes over it. Calls here
// run on the accessibility worker, so two threads would dispatch one D-Bus
// connection: when the worker, inside a reply's handler, calls the same
// application again, it waits for a dispatch it holds itself while the GUI
// thread waits for the same dispatch, and both wait for ever (the program no
// longer sees a key, a click or an answer). libatspi is therefore kept to the
// shared accessibility bus: the first connection it opens (that bus) and its
// reopening are let through, any other address it asks for is refused, which
// libatspi takes as an application without a connection of its own.

extern "C" DBusConnection *dbus_connection_open_private(const char *address, DBusError *error)
{
    using Open = DBusConnection *(*)(const char *, DBusError *);
    static const Open next = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "dbus_connection_open_private"));
    if (!next) {
        dbus_set_error_const(error, DBUS_ERROR_FAILED, "libdbus is not loaded");
        return nullptr;
    }
    Dl_info caller{};
    const bool fromAtspi = dladdr(__builtin_return_address(0), &caller) != 0 && caller.dli_fname
        && std::strstr(caller.dli_fname, "libatspi") != nullptr;
    if (fromAtspi && address) {
        static std::mutex busMutex;
        static std::string busAddress;
        std::lock_guard lock(busMutex);
        if (busAddress.empty())
            busAddress = address;
        else if (busAddress != address) {
            dbus_set_error_const(error, DBUS_ERROR_NOT_SUPPORTED,
                                 "applications are reached over the shared accessibility bus");
            return nullptr;
        }
    }
    return next(address, error);
}

// ---- the worker -------------------------------------------------------------

struct LinuxAccessibility::Worker : QObject {
    QHash<qint64, AtspiAccessible *> apps; // pid → application (ref held)
    QHash<qint64, AtspiAccessible *> lastFocus; // pid → last focused element (ref held)
    QHash<qint64, AtspiAccessible *> lastWindow; // pid → its active window then (ref held)
    QHash<qint64, bool> qtApps; // pid → the toolkit counts in UTF-16 units
    QHash<qint64, QElapsedTimer> checked; // pid → when its application's process was last checked
    QHash<qint64, QList<atspibus::ObjectRef>> windowsSeen; // pid → its windows when last read
    QHash<qint64, AtspiTree::HitSeen> hitsSeen; // pid → the element its last hit test found
    QHash<QByteArray, AtspiTree::Toolkit> toolkits; // bus name → what its toolkit answers alike
    // A process looked for on the desktop and not found: the desktop's
    // number of applications then, and when (an application joining the
    // bus changes the number; the time bounds an exit and a join at once).
    struct Miss {
        gint applications = 0;
        QElapsedTimer since;
    };
    QHash<qint64, Miss> misses;
    bool ready = false;

    ~Worker() override
    {
        for (AtspiAccessible *a : std::as_const(apps))
            g_object_unref(a);
        for (AtspiAccessible *a : std::as_const(lastFocus))
            g_object_unref(a);
        for (AtspiAccessible *a : std::as_const(lastWindow))
            g_object_unref(a);
    }
};

namespace {

// How long one call to another application may take.
constexpr int kCallTimeoutMs = 1000;
// How long an application found for a process is taken as that process's
// without asking the bus again.
constexpr qint64 kRecheckAfterMs = 1000;

// The worker object, for handing back references from elements that die on
// another thread.
std::atomic<QObject *> g_worker{nullptr};

struct AtspiElement : AccessibleElement {
    AtspiElement(AtspiAccessible *a, bool utf16) : acc(a), qtOffsets(utf16)
    {
        g_object_ref(acc);
        const AtspiObject *o = ATSPI_OBJECT(acc);
        bus = QString::fromUtf8(o->app ? o->app->bus_name : "");
        path = QString::fromUtf8(o->path ? o->path : "");
    }
    ~AtspiElement() override
    {
        AtspiAccessible *a = acc;
        std::vector<AtspiAccessible *> held = clips.value_or(std::vector<AtspiAccessible *>());
        QObject *w = g_worker.load();
        if (w)
            QMetaObject::invokeMethod(
                w,
                [a, held] {
                    g_object_unref(a);
                    for (AtspiAccessible *clip : held)
                        g_object_unref(clip);
                },
                Qt::QueuedConnection);
    }
    bool sameAs(const AccessibleElement &other) const override
    {
        auto *o = dynamic_cast<const AtspiElement *>(&other);
        return o && o->bus == bus && o->path == path;
    }
    AtspiAccessible *acc;
    bool qtOffsets; // offsets are UTF-16 units (Qt), else characters
    QString bus, path;
    // The element's role once read (worker thread only): asked once, not
    // at every word read from it.
    mutable std::optional<AtspiRole> role;
    // A toolkit counting characters: its text had no character outside the
    // Basic Multilingual Plane when last read whole, so its offsets were
    // UTF-16 units (worker thread only).
    mutable bool unitsAreCharacters = false;
    // The ancestors that cut what of it shows, once found (worker thread
    // only; each held).
    mutable std::optional<std::vector<AtspiAccessible *>> clips;
};

AtspiAccessible *accOf(const ElementRef &e)
{
    auto *a = dynamic_cast<const AtspiElement *>(e.get());
    return a ? a->acc : nullptr;
}
bool qtOffsetsOf(const ElementRef &e)
{
    auto *a = dynamic_cast<const AtspiElement *>(e.get());
    return a && a->qtOffsets;
}

struct Error {
    GError *e = nullptr;
    ~Error() { clear(); }
    GError **operator&()
    {
        clear();
        return &e;
    }
    void clear()
    {
        if (e)
            g_error_free(e);
        e = nullptr;
    }
    explicit operator bool() const { return e != nullptr; }
};

QString takeString(gchar *s)
{
    if (!s)
        return {};
    QString out = QString::fromUtf8(s);
    g_free(s);
    return out;
}

bool hasState(AtspiAccessible *a, AtspiStateType type)
{
    AtspiStateSet *set = atspi_accessible_get_state_set(a);
    if (!set)
        return false;
    const bool has = atspi_state_set_contains(set, type);
    g_object_unref(set);
    return has;
}

bool isQtToolkit(AtspiAccessible *a)
{
    Error err;
    const QString name = takeString(atspi_accessible_get_toolkit_name(a, &err));
    return name.compare(QLatin1String("Qt"), Qt::CaseInsensitive) == 0;
}

// Character offsets ↔ UTF-16 units of `text`.
qint64 toUtf16(const QString &text, qint64 chars, bool qt)
{
    if (qt)
        return chars;
    qint64 units = 0;
    for (qint64 c = 0; c < chars && units < text.size(); ++c)
        units += (text.at(units).isHighSurrogate() && units + 1 < text.size()) ? 2 : 1;
    return units;
}
qint64 fromUtf16(const QString &text, qint64 units, bool qt)
{
    if (qt)
        return units;
    qint64 chars = 0;
    for (qint64 u = 0; u < units && u < text.size(); ++chars)
        u += (text.at(u).isHighSurrogate() && u + 1 < text.size()) ? 2 : 1;
    return chars;
}

QString textOf(AtspiText *text, bool *ok)
{
    Error err;
    const gint count = atspi_text_get_character_count(text, &err);
    if (err) {
        *ok = false;
        return {};
    }
    const QString value = takeString(atspi_text_get_text(text, 0, count, &err));
    *ok = !err;
    return value;
}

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

// Depth-first search for the element with the focused state (bounded).
AtspiAccessible *findFocused(AtspiAccessible *root, int depth, int &budget)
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
        AtspiAccessible *hit = findFocused(child, depth + 1, budget);
        g_object_unref(child);
        if (hit)
            return hit;
    }
    return nullptr;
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

// Runs a job on the worker and resumes the awaiting coroutine on `home`'s thread.
template<typename R>
struct WorkerCall {
    QObject *worker;
    QObject *home;
    std::function<R()> job;
    std::optional<R> result;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h)
    {
        QPointer<QObject> back(home);
        QMetaObject::invokeMethod(
            worker,
            [this, h, back] {
                result = job();
                if (back)
                    QMetaObject::invokeMethod(
                        back, [h] { h.resume(); }, Qt::QueuedConnection);
            },
            Qt::QueuedConnection);
    }
    R await_resume() { return std::move(*result); }
};

// A private connection, so nothing shared is left behind when it fails.
bool accessibilitySessionBusAnswers()
{
    DBusError error;
    dbus_error_init(&error);
    DBusConnection *connection = dbus_bus_get_private(DBUS_BUS_SESSION, &error);
    if (!connection) {
        dbus_error_free(&error);
        return false;
    }
    dbus_connection_close(connection);
    dbus_connection_unref(connection);
    return true;
}

atspibus::ObjectRef objectRefOf(AtspiAccessible *a)
{
    const AtspiObject *o = ATSPI_OBJECT(a);
    return atspibus::ObjectRef{QByteArray(o->app && o->app->bus_name ? o->app->bus_name : ""),
                               QByteArray(o->path ? o->path : "")};
}

// What a walk's tree needs of the worker: the bus, the time-out per call, the
// applications found on the desktop, and the focused element's search.
AtspiTree::Services treeServices(LinuxAccessibility::Worker &w)
{
    AtspiTree::Services s;
    s.connection = atspi_get_a11y_bus();
    s.timeoutMs = kCallTimeoutMs;
    s.windowsSeen = &w.windowsSeen;
    s.hitsSeen = &w.hitsSeen;
    s.toolkits = &w.toolkits;
    s.application = [&w](qint64 pid) -> std::optional<atspibus::ObjectRef> {
        AtspiAccessible *app = applicationOf(w, pid);
        if (!app)
            return std::nullopt;
        return objectRefOf(app);
    };
    s.focusedElement = [&w](qint64 pid) -> std::optional<atspibus::ObjectRef> {
        AtspiAccessible *app = applicationOf(w, pid);
        if (!app)
            return std::nullopt;
        AtspiAccessible *win = activeWindowOf(app);
        if (!win)
            return std::nullopt;
        int budget = 4000;
        AtspiAccessible *focused = findFocused(win, 0, budget);
        g_object_unref(win);
        if (!focused)
            return std::nullopt;
        const atspibus::ObjectRef out = objectRefOf(focused);
        g_object_unref(focused);
        return out;
    };
    return s;
}

} // namespace

LinuxAccessibility::LinuxAccessibility()
{
    m_worker = new Worker;
    m_worker->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    g_worker.store(m_worker);
    m_thread.setObjectName(QStringLiteral("accessibility"));
    m_thread.start();
    // Connect and probe on the worker: an unanswered bus must not hold up start-up.
    QMetaObject::invokeMethod(
        m_worker,
        [this] {
            bool ok = false;
            // Without a session bus libdbus ends the process inside atspi_init:
            // ask the bus first, and go without the accessibility layer.
            if (accessibilitySessionBusAnswers() && atspi_init() >= 0) {
                atspi_set_timeout(kCallTimeoutMs, 3000);
                // Messages of the accessibility bus are handled on this thread.
                atspi_set_main_context(g_main_context_get_thread_default() ? g_main_context_get_thread_default()
                                                                           : g_main_context_default());
                if (AtspiAccessible *desktop = atspi_get_desktop(0)) {
                    Error err;
                    atspi_accessible_get_child_count(desktop, &err);
                    ok = !err;
                    g_object_unref(desktop);
                }
            }
            m_worker->ready = ok;
            m_trusted.store(ok);
            m_probed.store(true);
        },
        Qt::QueuedConnection);
}

LinuxAccessibility::~LinuxAccessibility()
{
    g_worker.store(nullptr);
    m_thread.quit();
    m_thread.wait(3000);
}

bool LinuxAccessibility::waitForProbe(int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!m_probed.load() && t.elapsed() < timeoutMs)
        QThread::msleep(5);
    return m_probed.load();
}

int LinuxAccessibility::requestTree(qint64)
{
    if (m_requested)
        return 0;
    m_requested = true;
    QDBusMessage set = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Set"));
    set << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled") << QVariant::fromValue(QDBusVariant(true));
    return QDBusConnection::sessionBus().send(set) ? 0 : -1;
}

QCoro::Task<bool> LinuxAccessibility::exposesApplication(qint64 pid)
{
    if (!m_trusted.load())
        co_return false;
    Worker *w = m_worker;
    // A named awaitable: GCC destroys temporaries of a co_await expression twice.
    WorkerCall<bool> call{m_worker,
                          &m_home,
                          [w, pid]() -> bool {
                              if (atspifield::knownOffTheBus(pid))
                                  return false;
                              const bool found = applicationOf(*w, pid) != nullptr;
                              atspifield::noteOffTheBus(pid, !found);
                              return found;
                          },
                          {}};
    co_return co_await call;
}

QCoro::Task<std::optional<FocusedElement>> LinuxAccessibility::focusedElement(qint64 pid, int)
{
    if (!m_trusted.load())
        co_return std::nullopt;
    Worker *w = m_worker;
    // A named awaitable: GCC destroys temporaries of a co_await expression twice.
    WorkerCall<std::optional<FocusedElement>> call{
        m_worker,
        &m_home,
        [w, pid]() -> std::optional<FocusedElement> {
            AtspiAccessible *app = applicationOf(*w, pid);
            if (!app)
                return std::nullopt;
            if (!w->qtApps.contains(pid))
                w->qtApps.insert(pid, isQtToolkit(app));
            const bool qt = w->qtApps.value(pid);
            AtspiAccessible *window = nullptr;
            AtspiAccessible *focused = nullptr;
            // The cheap path: the element focused last time still is (and so
            // is its window).
            if (AtspiAccessible *last = w->lastFocus.value(pid)) {
                if (hasState(last, ATSPI_STATE_FOCUSED)) {
                    focused = last;
                    g_object_ref(focused);
                    window = w->lastWindow.value(pid);
                    if (window)
                        g_object_ref(window);
                } else {
                    g_object_unref(last);
                    w->lastFocus.remove(pid);
                    if (AtspiAccessible *lw = w->lastWindow.take(pid))
                        g_object_unref(lw);
                }
            }
            if (!focused) {
                window = activeWindowOf(app);
                int budget = 4000;
                focused = window ? findFocused(window, 0, budget) : nullptr;
                if (focused) {
                    g_object_ref(focused);
                    w->lastFocus.insert(pid, focused);
                    if (window) {
                        g_object_ref(window);
                        w->lastWindow.insert(pid, window);
                    }
                }
            }
            std::optional<FocusedElement> out;
            if (focused) {
                Error err;
                if (atspi_accessible_get_process_id(focused, &err) == guint(pid) && !err)
                    out = FocusedElement{std::make_shared<AtspiElement>(focused, qt),
                                         window ? std::make_shared<AtspiElement>(window, qt) : ElementRef()};
                g_object_unref(focused);
            }
            if (window)
                g_object_unref(window);
            return out;
        },
        {}};
    co_return co_await call;
}

namespace {

// The text part of an element's state, from one exchange's reading.
ElementState stateOfReading(const atspifield::FieldReading &r, bool qt)
{
    ElementState s;
    if (!r.exists)
        return s;
    s.exists = true;
    s.role = takeString(atspi_role_get_name(r.role));
    s.secure = r.role == ATSPI_ROLE_PASSWORD_TEXT;
    s.textRole = r.role == ATSPI_ROLE_TEXT || r.role == ATSPI_ROLE_ENTRY || r.role == ATSPI_ROLE_PASSWORD_TEXT
        || r.role == ATSPI_ROLE_COMBO_BOX || r.role == ATSPI_ROLE_PARAGRAPH;
    s.enabled = r.enabled;
    s.selectionWritable = r.hasEditableText && r.editable;
    // A password field's text is never kept.
    if (!r.hasText || !r.text || s.secure)
        return s;
    const QString &value = *r.text;
    s.value = value;
    if (r.selection) {
        const qint64 start = toUtf16(value, std::min(r.selection->first, r.selection->second), qt);
        const qint64 end = toUtf16(value, std::max(r.selection->first, r.selection->second), qt);
        s.selection = TextRange{start, end - start};
    } else if (r.caret && *r.caret >= 0) {
        s.selection = TextRange{toUtf16(value, *r.caret, qt), 0};
    }
    return s;
}

// The element's description and place, for a full reading (one round trip
// each).
void readFullDetail(AtspiAccessible *a, bool qt, ElementState &s)
{
    Error err;
    s.pid = atspi_accessible_get_process_id(a, &err);
    // Inside a web document?
    Error perr;
    AtspiAccessible *cur = atspi_accessible_get_parent(a, &perr);
    for (int i = 0; cur && i < 63; ++i) {
        if (atspi_accessible_get_role(cur, &perr) == ATSPI_ROLE_DOCUMENT_WEB) {
            s.inWebContent = true;
            break;
        }
        AtspiAccessible *next = atspi_accessible_get_parent(cur, &perr);
        g_object_unref(cur);
        cur = next;
    }
    if (cur)
        g_object_unref(cur);
    if (AtspiAccessible *win = topWindowOf(a)) {
        s.window = std::make_shared<AtspiElement>(win, qt);
        g_object_unref(win);
    }
    s.roleDescription = takeString(atspi_accessible_get_localized_role_name(a, &err));
    s.label = takeString(atspi_accessible_get_name(a, &err));
    if (s.label.trimmed().isEmpty())
        s.label = takeString(atspi_accessible_get_description(a, &err));
    else
        s.help = takeString(atspi_accessible_get_description(a, &err));
    s.identifier = takeString(atspi_accessible_get_accessible_id(a, &err));
    if (GHashTable *attrs = atspi_accessible_get_attributes(a, &err)) {
        if (const char *p = static_cast<const char *>(g_hash_table_lookup(attrs, "placeholder-text")))
            s.placeholder = QString::fromUtf8(p);
        if (s.identifier.isEmpty())
            if (const char *id = static_cast<const char *>(g_hash_table_lookup(attrs, "id")))
                s.identifier = QString::fromUtf8(id);
        g_hash_table_unref(attrs);
    }
}

// One exchange: the element's state (its text part).
ElementState readTextState(AtspiAccessible *a, bool qt)
{
    atspifield::Calls calls(1000);
    const atspifield::FieldRead read(calls, a);
    calls.run();
    return stateOfReading(read.read(), qt);
}

} // namespace

QCoro::Task<ElementState> LinuxAccessibility::state(ElementRef element, ElementState::Detail detail, int)
{
    AtspiAccessible *a = accOf(element);
    if (!m_trusted.load() || !a)
        co_return ElementState{};
    const bool qt = qtOffsetsOf(element);
    // A named awaitable: GCC destroys temporaries of a co_await expression twice.
    WorkerCall<ElementState> call{m_worker,
                                  &m_home,
                                  [a, qt, detail, element]() -> ElementState {
                                      ElementState s = readTextState(a, qt);
                                      if (s.exists && detail == ElementState::Detail::Full)
                                          readFullDetail(a, qt, s);
                                      return s;
                                  },
                                  {}};
    co_return co_await call;
}

QCoro::Task<FocusedReading> LinuxAccessibility::readFocused(qint64 pid, ElementRef known, int)
{
    if (!m_trusted.load())
        co_return FocusedReading{};
    Worker *w = m_worker;
    // A named awaitable: GCC destroys temporaries of a co_await expression twice.
    WorkerCall<FocusedReading> call{
        m_worker,
        &m_home,
        [w, pid, known]() -> FocusedReading {
            FocusedReading out;
            auto isKnown = [&known](AtspiAccessible *a) {
                const auto *k = dynamic_cast<const AtspiElement *>(known.get());
                const AtspiObject *o = ATSPI_OBJECT(a);
                return k && o->app && o->path && k->bus == QString::fromUtf8(o->app->bus_name)
                    && k->path == QString::fromUtf8(o->path);
            };
            auto finish = [&](AtspiAccessible *focused, AtspiAccessible *window, const ElementState &text, bool qt) {
                out.exposed = true;
                out.focused = FocusedElement{std::make_shared<AtspiElement>(focused, qt),
                                             window ? std::make_shared<AtspiElement>(window, qt) : ElementRef()};
                out.state = text;
                if (!isKnown(focused) && Accessibility::wantsFullReading(text)) {
                    readFullDetail(focused, qt, out.state);
                    out.full = true;
                }
            };
            // The usual case: the element focused last time still is. Whether
            // it is, its text and selection, and that its application is still
            // the process's are asked together, in one exchange.
            AtspiAccessible *app = w->apps.value(pid);
            AtspiAccessible *last = w->lastFocus.value(pid);
            if (app && last && w->qtApps.contains(pid)) {
                const bool qt = w->qtApps.value(pid);
                atspifield::Calls calls(1000);
                const int appProcess = calls.processOf(app);
                const bool sameConnection = qstrcmp(ATSPI_OBJECT(app)->app ? ATSPI_OBJECT(app)->app->bus_name : "",
                                                    ATSPI_OBJECT(last)->app ? ATSPI_OBJECT(last)->app->bus_name : "")
                    == 0;
                const int lastProcess = sameConnection ? appProcess : calls.processOf(last);
                const atspifield::FieldRead read(calls, last);
                calls.run();
                const atspifield::FieldReading reading = read.read();
                const bool ours = calls.uintOf(appProcess) == quint32(pid) && calls.uintOf(lastProcess) == quint32(pid);
                if (ours && reading.exists && reading.focused.value_or(false)) {
                    finish(last, w->lastWindow.value(pid), stateOfReading(reading, qt), qt);
                    return out;
                }
                if (!reading.focused.value_or(false) || !ours) {
                    g_object_unref(last);
                    w->lastFocus.remove(pid);
                    if (AtspiAccessible *lw = w->lastWindow.take(pid))
                        g_object_unref(lw);
                }
            }
            // Otherwise the application is looked up (and checked) and its
            // active window searched for the focused element.
            if (atspifield::knownOffTheBus(pid))
                return out;
            app = applicationOf(*w, pid);
            atspifield::noteOffTheBus(pid, !app);
            if (!app)
                return out;
            out.exposed = true;
            if (!w->qtApps.contains(pid))
                w->qtApps.insert(pid, isQtToolkit(app));
            const bool qt = w->qtApps.value(pid);
            AtspiAccessible *window = activeWindowOf(app);
            int budget = 4000;
            AtspiAccessible *focused = window ? findFocused(window, 0, budget) : nullptr;
            if (focused) {
                Error err;
                if (atspi_accessible_get_process_id(focused, &err) == guint(pid) && !err) {
                    if (AtspiAccessible *old = w->lastFocus.take(pid))
                        g_object_unref(old);
                    if (AtspiAccessible *old = w->lastWindow.take(pid))
                        g_object_unref(old);
                    g_object_ref(focused);
                    w->lastFocus.insert(pid, focused);
                    if (window) {
                        g_object_ref(window);
                        w->lastWindow.insert(pid, window);
                    }
                    finish(focused, window, readTextState(focused, qt), qt);
                }
                g_object_unref(focused);
            }
            if (window)
                g_object_unref(window);
            return out;
        },
        {}};
    co_return co_await call;
}

QCoro::Task<bool> LinuxAccessibility::replaceSelection(ElementRef element, QString inserted)
{
    AtspiAccessible *a = accOf(element);
    if (!m_trusted.load() || !a)
        co_return false;
    const bool qt = qtOffsetsOf(element);
    // A named awaitable: GCC destroys temporaries of a co_await expression twice.
    WorkerCall<bool> call{m_worker,
                          &m_home,
                          [a, qt, inserted, element]() -> bool {
                              // Where the selection or the caret is now: one exchange.
                              atspifield::Calls where(1000);
                              const int count = where.method(a, atspifield::kTextInterface, "GetNSelections");
                              const int first = where.method(a, atspifield::kTextInterface, "GetSelection", 0);
                              const int caret = where.property(a, atspifield::kTextInterface, "CaretOffset");
                              where.run();
                              gint start = -1, end = -1;
                              const std::optional<std::pair<qint32, qint32>> selection = where.intOf(count).value_or(0)
                                      > 0
                                  ? where.pairOf(first)
                                  : std::nullopt;
                              if (selection) {
                                  start = std::min(selection->first, selection->second);
                                  end = std::max(selection->first, selection->second);
                              } else {
                                  start = end = where.intOf(caret).value_or(-1);
                              }
                              if (start < 0)
                                  return false;
                              // The selection goes first, and the text only once it has gone.
                              if (end > start) {
                                  atspifield::Calls removal(1000);
                                  const int removed = removal.deleteText(a, start, end);
                                  removal.run();
                                  if (!removal.boolOf(removed).value_or(false))
                                      return false;
                              }
                              const QByteArray utf8 = inserted.toUtf8();
                              // Qt counts the length in UTF-16 units, other toolkits in characters.
                              const gint length = qt ? gint(inserted.size()) : gint(inserted.toUcs4().size());
                              atspifield::Calls insertion(1000);
                              const int done = insertion.insertText(a, start, utf8, length);
                              insertion.run();
                              return insertion.boolOf(done).value_or(false);
                          },
                          {}};
    co_return co_await call;
}

QCoro::Task<bool> LinuxAccessibility::setSelection(ElementRef element, TextRange range)
{
    AtspiAccessible *a = accOf(element);
    if (!m_trusted.load() || !a)
        co_return false;
    const bool qt = qtOffsetsOf(element);
    // A named awaitable: GCC destroys temporaries of a co_await expression twice.
    WorkerCall<bool> call{m_worker,
                          &m_home,
                          [a, qt, range, element]() -> bool {
                              AtspiText *text = atspi_accessible_get_text_iface(a);
                              if (!text)
                                  return false;
                              bool ok = false;
                              const QString value = textOf(text, &ok);
                              if (ok) {
                                  Error err;
                                  const gint start = gint(fromUtf16(value, range.location, qt));
                                  const gint end = gint(fromUtf16(value, range.location + range.length, qt));
                                  ok = range.length == 0 ? atspi_text_set_caret_offset(text, start, &err)
                                                         : atspi_text_set_selection(text, 0, start, end, &err);
                                  ok = ok && !err;
                              }
                              g_object_unref(text);
                              return ok;
                          },
                          {}};
    co_return co_await call;
}

QCoro::Task<bool> LinuxAccessibility::focus(ElementRef element)
{
    AtspiAccessible *a = accOf(element);
    if (!m_trusted.load() || !a)
        co_return false;
    // A named awaitable: GCC destroys temporaries of a co_await expression twice.
    WorkerCall<bool> call{m_worker,
                          &m_home,
                          [a, element]() -> bool {
                              AtspiComponent *c = atspi_accessible_get_component_iface(a);
                              if (!c)
                                  return false;
                              Error err;
                              const bool ok = atspi_component_grab_focus(c, &err) && !err;
                              g_object_unref(c);
                              return ok;
                          },
                          {}};
    co_return co_await call;
}

QCoro::Task<std::optional<QString>> LinuxAccessibility::selectedText(ElementRef element)
{
    AtspiAccessible *a = accOf(element);
    if (!m_trusted.load() || !a)
        co_return std::nullopt;
    // A named awaitable: GCC destroys temporaries of a co_await expression twice.
    WorkerCall<std::optional<QString>> call{
        m_worker,
        &m_home,
        [a, element]() -> std::optional<QString> {
            // The first selection of an element's text, or none.
            auto selectionOf = [](AtspiAccessible *acc) -> std::optional<QString> {
                AtspiText *text = atspi_accessible_get_text_iface(acc);
                if (!text)
                    return std::nullopt;
                std::optional<QString> out;
                Error err;
                if (atspi_text_get_n_selections(text, &err) > 0 && !err) {
                    if (AtspiRange *r = atspi_text_get_selection(text, 0, &err)) {
                        const QString s = takeString(atspi_text_get_text(text, r->start_offset, r->end_offset, &err));
                        if (!err)
                            out = s;
                        g_free(r);
                    }
                }
                g_object_unref(text);
                return out;
            };
            // The ancestors read on the way up, released at the end.
            std::vector<AtspiAccessible *> held;
            const std::optional<QString> out = selectedtextwalk::find(
                a, selectionOf,
                [](AtspiAccessible *acc) {
                    Error err;
                    return atspi_accessible_get_role(acc, &err) == ATSPI_ROLE_DOCUMENT_WEB && !err;
                },
                [&held](AtspiAccessible *acc) -> std::optional<AtspiAccessible *> {
                    Error err;
                    AtspiAccessible *parent = atspi_accessible_get_parent(acc, &err);
                    if (!parent)
                        return std::nullopt;
                    held.push_back(parent);
                    if (err)
                        return std::nullopt;
                    return parent;
                });
            for (AtspiAccessible *p : held)
                g_object_unref(p);
            return out;
        },
        {}};
    co_return co_await call;
}

namespace {

std::optional<QRectF> rectOfAtspi(AtspiRect *r)
{
    if (!r)
        return std::nullopt;
    std::optional<QRectF> out;
    if (r->width > 0 && r->height > 0)
        out = QRectF(r->x, r->y, r->width, r->height);
    g_free(r);
    return out;
}

// A range of UTF-16 units of the element's text as the toolkit's offsets.
std::optional<std::pair<gint, gint>> toolkitRange(AtspiText *text, TextRange range, bool qt)
{
    if (qt)
        return std::pair<gint, gint>(gint(range.location), gint(range.location + range.length));
    bool ok = false;
    const QString value = textOf(text, &ok);
    if (!ok)
        return std::nullopt;
    return std::pair<gint, gint>(gint(fromUtf16(value, range.location, qt)),
                                 gint(fromUtf16(value, range.location + range.length, qt)));
}

} // namespace

QCoro::Task<std::optional<QString>> LinuxAccessibility::textIn(ElementRef element, TextRange range)
{
    AtspiAccessible *a = accOf(element);
    if (!m_trusted.load() || !a || range.location < 0 || range.length < 0)
        co_return std::nullopt;
    const bool qt = qtOffsetsOf(element);
    // A named awaitable: GCC destroys temporaries of a co_await expression twice.
    WorkerCall<std::optional<QString>> call{
        m_worker,
        &m_home,
        [a, qt, range, element]() -> std::optional<QString> {
            // A password field's text is never read.
            Error err;
            if (atspi_accessible_get_role(a, &err) == ATSPI_ROLE_PASSWORD_TEXT || err)
                return std::nullopt;
            AtspiText *text = atspi_accessible_get_text_iface(a);
            if (!text)
                return std::nullopt;
            std::optional<QString> out;
            if (const auto r = toolkitRange(text, range, qt)) {
                Error readErr;
                const QString piece = takeString(atspi_text_get_text(text, r->first, r->second, &readErr));
                if (!readErr && piece.size() == range.length)
                    out = piece;
            }
            g_object_unref(text);
            return out;
        },
        {}};
    co_return co_await call;
}

QCoro::Task<std::optional<QRectF>> LinuxAccessibility::textBounds(ElementRef element, TextRange range)
{
    AtspiAccessible *a = accOf(element);
    if (!m_trusted.load() || !a || range.location < 0 || range.length <= 0)
        co_return std::nullopt;
    const bool qt = qtOffsetsOf(element);
    // A named awaitable: GCC destroys temporaries of a co_await expression twice.
    WorkerCall<std::optional<QRectF>> call{m_worker,
                                           &m_home,
                                           [a, qt, range, element]() -> std::optional<QRectF> {
                                               AtspiText *text = atspi_accessible_get_text_iface(a);
                                               if (!text)
                                                   return std::nullopt;
                                               std::optional<QRectF> out;
                                               if (const auto r = toolkitRange(text, range, qt)) {
                                                   Error err;
                                                   AtspiRect *box = atspi_text_get_range_extents(
                                                       text, r->first, r->second, ATSPI_COORD_TYPE_SCREEN, &err);
                                                   if (!err)
                                                       out = rectOfAtspi(box);
                                                   else if (box)
                                                       g_free(box);
                                               }
                                               g_object_unref(text);
                                               return out;
                                           },
                                           {}};
    co_return co_await call;
}

namespace {

constexpr char kComponentInterface[] = "org.a11y.atspi.Component";

// The element's ancestors that cut what of it shows (scroll panes, viewports,
// web documents, and the window, where the walk ends), nearest first, at most
// 40 steps up; each held. Parents and roles come from the library's cache
// once read.
std::vector<AtspiAccessible *> clipsOf(AtspiAccessible *a)
{
    std::vector<AtspiAccessible *> clips;
    AtspiAccessible *at = a;
    g_object_ref(at);
    for (int step = 0; step < 40; ++step) {
        Error err;
        AtspiAccessible *parent = atspi_accessible_get_parent(at, &err);
        g_object_unref(at);
        at = parent;
        if (!parent || err)
            break;
        const AtspiRole role = atspi_accessible_get_role(parent, &err);
        if (err)
            break;
        const bool window = role == ATSPI_ROLE_FRAME || role == ATSPI_ROLE_WINDOW || role == ATSPI_ROLE_DIALOG;
        if (window || role == ATSPI_ROLE_SCROLL_PANE || role == ATSPI_ROLE_VIEWPORT
            || role == ATSPI_ROLE_DOCUMENT_WEB) {
            g_object_ref(parent);
            clips.push_back(parent);
        }
        if (window)
            break;
    }
    if (at)
        g_object_unref(at);
    return clips;
}

// The frames of the element and its clips, asked in `calls`; the view is
// read from them once the calls ran.
struct ViewCalls {
    std::vector<AtspiAccessible *> clips;
    std::vector<int> frames; // the element's first

    // `known`: the element's clips as found before (taken, each held),
    // else they are looked for.
    ViewCalls(atspifield::Calls &calls, AtspiAccessible *a, const std::vector<AtspiAccessible *> *known = nullptr)
        : clips(known ? *known : clipsOf(a))
    {
        if (known)
            for (AtspiAccessible *clip : clips)
                g_object_ref(clip);
        frames.push_back(calls.methodWithType(a, kComponentInterface, "GetExtents", ATSPI_COORD_TYPE_SCREEN));
        for (AtspiAccessible *clip : clips)
            frames.push_back(calls.methodWithType(clip, kComponentInterface, "GetExtents", ATSPI_COORD_TYPE_SCREEN));
    }
    ~ViewCalls()
    {
        for (AtspiAccessible *clip : clips)
            g_object_unref(clip);
    }
    ViewCalls(const ViewCalls &) = delete;
    ViewCalls &operator=(const ViewCalls &) = delete;

    // The element's frame cut by every clip that has one.
    std::optional<QRectF> view(const atspifield::Calls &calls) const
    {
        std::optional<QRectF> out;
        for (const int frame : frames) {
            const std::optional<QRect> r = calls.boxOf(frame);
            if (!r || r->width() <= 0 || r->height() <= 0)
                continue;
            out = out ? out->intersected(QRectF(*r)) : QRectF(*r);
        }
        return out;
    }
};

} // namespace

QCoro::Task<std::optional<QRectF>> LinuxAccessibility::visibleArea(ElementRef element)
{
    AtspiAccessible *a = accOf(element);
    if (!m_trusted.load() || !a)
        co_return std::nullopt;
    // A named awaitable: GCC destroys temporaries of a co_await expression twice.
    WorkerCall<std::optional<QRectF>> call{m_worker,
                                           &m_home,
                                           [a, element]() -> std::optional<QRectF> {
                                               // Every frame in one exchange.
                                               atspifield::Calls calls(kCallTimeoutMs);
                                               const ViewCalls view(calls, a);
                                               calls.run();
                                               return view.view(calls);
                                           },
                                           {}};
    co_return co_await call;
}

QCoro::Task<Accessibility::TextPlace> LinuxAccessibility::textPlace(ElementRef element, TextRange range, bool withView)
{
    AtspiAccessible *a = accOf(element);
    if (!m_trusted.load() || !a || range.location < 0 || range.length < 0)
        co_return TextPlace{};
    const bool qt = qtOffsetsOf(element);
    // A named awaitable: GCC destroys temporaries of a co_await expression twice.
    WorkerCall<TextPlace> call{
        m_worker,
        &m_home,
        [a, qt, range, withView, element]() -> TextPlace {
            TextPlace out;
            const auto *known = dynamic_cast<const AtspiElement *>(element.get());
            // A toolkit counting characters needs the text to turn UTF-16
            // units into its offsets; the range's text is then cut from it.
            std::optional<QString> whole;
            gint start = gint(range.location);
            gint end = gint(range.location + range.length);
            // A toolkit counting characters, over a text seen without
            // characters beyond 16 bits: its offsets are the units, and the
            // range's text is asked in the exchange like a Qt one's (a text
            // that gained such a character since reads wrong and is read
            // whole the next time).
            const bool asUnits = qt || known->unitsAreCharacters;
            if (!asUnits) {
                // Not even read from a password field.
                if (!known->role) {
                    Error err;
                    const AtspiRole read = atspi_accessible_get_role(a, &err);
                    if (err)
                        return out;
                    known->role = read;
                }
                if (*known->role == ATSPI_ROLE_PASSWORD_TEXT)
                    return out;
                AtspiText *text = atspi_accessible_get_text_iface(a);
                if (!text)
                    return out;
                bool ok = false;
                whole = textOf(text, &ok);
                g_object_unref(text);
                if (!ok)
                    return out;
                start = gint(fromUtf16(*whole, range.location, qt));
                end = gint(fromUtf16(*whole, range.location + range.length, qt));
                known->unitsAreCharacters = std::none_of(whole->cbegin(), whole->cend(),
                                                         [](QChar c) { return c.isSurrogate(); });
            }
            // The role the first time (a password field's text is never
            // kept), the text, its box and the frames around it in one
            // exchange.
            atspifield::Calls calls(kCallTimeoutMs);
            const int role = known->role ? -1 : calls.method(a, atspibus::kAccessible, "GetRole");
            const int piece = asUnits ? calls.method(a, atspifield::kTextInterface, "GetText", start, end) : -1;
            const int box = range.length > 0 ? calls.methodWithType(a, atspifield::kTextInterface, "GetRangeExtents",
                                                                    start, end, ATSPI_COORD_TYPE_SCREEN)
                                             : -1;
            std::optional<ViewCalls> view;
            if (withView) {
                // The element's place in its window is found once.
                if (!known->clips)
                    known->clips = clipsOf(a);
                view.emplace(calls, a, &*known->clips);
            }
            calls.run();
            if (!known->role) {
                const std::optional<quint32> read = calls.uintOf(role);
                if (!read)
                    return out;
                known->role = AtspiRole(*read);
            }
            if (*known->role == ATSPI_ROLE_PASSWORD_TEXT)
                return out;
            if (asUnits) {
                const std::optional<QString> read = calls.stringOf(piece);
                if (read && read->size() == range.length)
                    out.text = *read;
                if (!qt && (!out.text || std::any_of(read->cbegin(), read->cend(), [](QChar c) {
                        return c.isSurrogate();
                    })))
                    known->unitsAreCharacters = false;
            } else if (range.location + range.length <= whole->size()) {
                out.text = whole->mid(range.location, range.length);
            }
            if (const std::optional<QRect> r = calls.boxOf(box); r && r->width() > 0 && r->height() > 0)
                out.bounds = QRectF(*r);
            if (view)
                out.view = view->view(calls);
            return out;
        },
        {}};
    co_return co_await call;
}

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
            g_object_ref(cur);
            ElementRef out;
            for (int level = 0; cur && level <= kLevels; ++level) {
                AtspiText *text = atspi_accessible_get_text_iface(cur);
                if (!text)
                    break;
                Error err;
                QString selected;
                int start = -1;
                if (atspi_text_get_n_selections(text, &err) > 0 && !err) {
                    if (AtspiRange *r = atspi_text_get_selection(text, 0, &err)) {
                        if (!err && r->end_offset > r->start_offset) {
                            selected = takeString(atspi_text_get_text(text, r->start_offset, r->end_offset, &err));
                            start = r->start_offset;
                        }
                        g_free(r);
                    }
                }
                g_object_unref(text);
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
                AtspiHypertext *hypertext = atspi_accessible_get_hypertext_iface(cur);
                if (!hypertext)
                    break;
                AtspiAccessible *child = nullptr;
                const int index = atspi_hypertext_get_link_index(hypertext, at, &err);
                if (!err && index >= 0) {
                    if (AtspiHyperlink *link = atspi_hypertext_get_link(hypertext, index, &err)) {
                        if (!err)
                            child = atspi_hyperlink_get_object(link, 0, &err);
                        g_object_unref(link);
                    }
                }
                g_object_unref(hypertext);
                if (err && child) {
                    g_object_unref(child);
                    child = nullptr;
                }
                g_object_unref(cur);
                cur = child;
            }
            if (cur)
                g_object_unref(cur);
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
    WorkerCall<ElementRef> call{m_worker,
                                &m_home,
                                [a, qt, element]() -> ElementRef {
                                    AtspiAccessible *cur = a;
                                    g_object_ref(cur);
                                    ElementRef out;
                                    for (int i = 0; cur && i < 64; ++i) {
                                        Error err;
                                        const AtspiRole role = atspi_accessible_get_role(cur, &err);
                                        if (err || role == ATSPI_ROLE_APPLICATION)
                                            break;
                                        if (role == ATSPI_ROLE_DOCUMENT_WEB) {
                                            out = std::make_shared<AtspiElement>(cur, qt);
                                            break;
                                        }
                                        AtspiAccessible *next = atspi_accessible_get_parent(cur, &err);
                                        g_object_unref(cur);
                                        cur = err ? nullptr : next;
                                        if (err && next)
                                            g_object_unref(next);
                                    }
                                    if (cur)
                                        g_object_unref(cur);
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
    std::vector<AtspiAccessible *> out;
    if (AtspiCollection *collection = atspi_accessible_get_collection_iface(page)) {
        GArray *roles = g_array_new(FALSE, FALSE, sizeof(AtspiRole));
        for (AtspiRole role : pageTextRoles())
            g_array_append_val(roles, role);
        AtspiMatchRule *rule = atspi_match_rule_new(nullptr, ATSPI_Collection_MATCH_ALL, nullptr,
                                                    ATSPI_Collection_MATCH_ALL, roles, ATSPI_Collection_MATCH_ANY,
                                                    nullptr, ATSPI_Collection_MATCH_ALL, FALSE);
        g_array_free(roles, TRUE);
        Error err;
        GArray *matches = rule
            ? atspi_collection_get_matches(collection, rule, ATSPI_Collection_SORT_ORDER_CANONICAL, most, TRUE, &err)
            : nullptr;
        if (rule)
            g_object_unref(rule);
        g_object_unref(collection);
        if (matches) {
            for (guint i = 0; i < matches->len; ++i) {
                AtspiAccessible *found = g_array_index(matches, AtspiAccessible *, i);
                if (!found)
                    continue;
                if (int(out.size()) < most)
                    out.push_back(found);
                else
                    g_object_unref(found);
            }
            g_array_free(matches, TRUE);
        }
        if (!err)
            return out;
        for (AtspiAccessible *held : out)
            g_object_unref(held);
        out.clear();
    }
    // A toolkit without the collection: the tree, depth first.
    int budget = most * 4;
    std::function<void(AtspiAccessible *, int)> walk = [&](AtspiAccessible *node, int depth) {
        Error err;
        const gint n = atspi_accessible_get_child_count(node, &err);
        for (gint i = 0; !err && i < n && budget > 0 && int(out.size()) < most; ++i) {
            AtspiAccessible *child = atspi_accessible_get_child_at_index(node, i, &err);
            if (!child)
                continue;
            --budget;
            Error roleErr;
            const AtspiRole role = atspi_accessible_get_role(child, &roleErr);
            if (!roleErr && pageTextRoles().contains(role)) {
                g_object_ref(child);
                out.push_back(child);
            }
            if (depth < 40)
                walk(child, depth + 1);
            g_object_unref(child);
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
    AtspiText *text = atspi_accessible_get_text_iface(node);
    if (!text)
        return false;
    Error err;
    const QString own = takeString(atspi_text_get_text(text, 0, -1, &err));
    g_object_unref(text);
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
            AtspiAccessible *object = atspi_accessible_get_child_at_index(node, child++, &childErr);
            if (object) {
                Flattened inner;
                const bool ok = flatten(object, target, maxUnits, budget, memo, inner);
                g_object_unref(object);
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
                g_object_unref(elements[i]);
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
    WorkerCall<QList<EnclosingText>> call{m_worker,
                                          &m_home,
                                          [a, levels, maxUnits, element]() -> QList<EnclosingText> {
                                              QList<EnclosingText> out;
                                              QHash<AtspiAccessible *, Flattened> memo;
                                              // At most this many elements read in all.
                                              int budget = 400;
                                              AtspiAccessible *cur = a;
                                              g_object_ref(cur);
                                              for (int level = 0; level < levels; ++level) {
                                                  Error err;
                                                  AtspiAccessible *parent = atspi_accessible_get_parent(cur, &err);
                                                  if (!parent || err) {
                                                      if (parent)
                                                          g_object_unref(parent);
                                                      break;
                                                  }
                                                  // The child stays held while its parent's text is read
                                                  // (the memo knows it by address).
                                                  const AtspiRole role = atspi_accessible_get_role(parent, &err);
                                                  Flattened flat;
                                                  const bool read = !err && role != ATSPI_ROLE_DOCUMENT_WEB
                                                      && role != ATSPI_ROLE_APPLICATION
                                                      && flatten(parent, a, maxUnits, budget, memo, flat)
                                                      && flat.targetAt >= 0;
                                                  g_object_unref(cur);
                                                  cur = parent;
                                                  if (!read)
                                                      break;
                                                  out.append(EnclosingText{flat.text, flat.targetAt});
                                              }
                                              if (cur)
                                                  g_object_unref(cur);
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
            g_object_ref(at);
            bool plain = false;
            for (int depth = 0; depth < 60 && at; ++depth) {
                Error err;
                const AtspiRole role = atspi_accessible_get_role(at, &err);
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
                    if (AtspiAction *action = atspi_accessible_get_action_iface(at)) {
                        Error actionErr;
                        const gint n = atspi_action_get_n_actions(action, &actionErr);
                        for (gint i = 0; i < n && !actionErr && !pressable; ++i) {
                            const QString name =
                                takeString(atspi_action_get_action_name(action, i, &actionErr)).toLower();
                            pressable = name == QLatin1String("click") || name == QLatin1String("press")
                                || name == QLatin1String("activate") || name == QLatin1String("jump");
                        }
                        g_object_unref(action);
                    }
                    if (pressable)
                        break;
                }
                Error parentErr;
                AtspiAccessible *parent = atspi_accessible_get_parent(at, &parentErr);
                g_object_unref(at);
                at = parentErr ? nullptr : parent;
                if (parentErr && parent)
                    g_object_unref(parent);
            }
            if (at)
                g_object_unref(at);
            return plain;
        },
        {}};
    co_return co_await call;
}

QCoro::Task<bool> LinuxAccessibility::scrollIntoView(ElementRef element, TextRange range)
{
    AtspiAccessible *a = accOf(element);
    if (!m_trusted.load() || !a || range.location < 0)
        co_return false;
    const bool qt = qtOffsetsOf(element);
    // A named awaitable: GCC destroys temporaries of a co_await expression twice.
    WorkerCall<bool> call{
        m_worker,
        &m_home,
        [a, qt, range, element]() -> bool {
            AtspiText *text = atspi_accessible_get_text_iface(a);
            if (!text)
                return false;
            bool ok = false;
            if (const auto r = toolkitRange(text, range, qt)) {
                Error err;
                ok = atspi_text_scroll_substring_to(text, r->first, r->second, ATSPI_SCROLL_ANYWHERE, &err) && !err;
            }
            g_object_unref(text);
            return ok;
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
            g_object_ref(cur);
            for (int i = 0; cur && i < 64; ++i) {
                Error rerr;
                if (atspi_accessible_get_role(cur, &rerr) == ATSPI_ROLE_DOCUMENT_WEB && !rerr)
                    break;
                AtspiAccessible *next = atspi_accessible_get_parent(cur, &err);
                g_object_unref(cur);
                cur = next;
            }
            if (!cur)
                return std::nullopt;
            std::optional<QString> out;
            Error rerr;
            if (atspi_accessible_get_role(cur, &rerr) == ATSPI_ROLE_DOCUMENT_WEB && !rerr) {
                if (AtspiDocument *doc = atspi_accessible_get_document_iface(cur)) {
                    // Toolkits name the attribute differently.
                    for (const char *name : {"DocURL", "URI", "URL"}) {
                        Error derr;
                        const QString v = takeString(
                            atspi_document_get_document_attribute_value(doc, const_cast<gchar *>(name), &derr));
                        if (!derr && !v.trimmed().isEmpty()) {
                            out = v.trimmed();
                            break;
                        }
                    }
                    g_object_unref(doc);
                }
            }
            g_object_unref(cur);
            return out;
        },
        {}};
    co_return co_await call;
}

bool LinuxAccessibility::readTree(const std::function<void(AccessibleTree &)> &walk)
{
    if (!m_trusted.load())
        return false;
    Worker *w = m_worker;
    auto run = [w, &walk] {
        AtspiTree tree(treeServices(*w));
        walk(tree);
    };
    if (QThread::currentThread() == &m_thread) {
        run();
        return true;
    }
    Q_ASSERT(QThread::currentThread() != qApp->thread());
    QMetaObject::invokeMethod(m_worker, run, Qt::BlockingQueuedConnection);
    return true;
}
