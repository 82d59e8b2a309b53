#include "platform/desktop/linux/LinuxAccessibility.h"

#include "platform/desktop/linux/AtspiLibrary.h"
#include "platform/linux/GObjectLibrary.h"
#include "platform/LaunchGate.h"
#include "platform/PlatformLogging.h"

#include "platform/desktop/linux/AtspiElement.h"
#include "platform/desktop/linux/AtspiError.h"
#include "platform/desktop/linux/AtspiFieldCalls.h"
#include "platform/desktop/linux/AtspiFocusAnnouncements.h"
#include "platform/desktop/linux/AtspiFocusSearch.h"
#include "platform/desktop/linux/AtspiReads.h"
#include "platform/desktop/linux/AtspiWorkerCall.h"
#include "platform/desktop/linux/LinuxAccessibilityWorker.h"
#include "platform/desktop/linux/AtspiTree.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QThread>

#include <dbus/dbus.h>
#include <dlfcn.h>

#include <cstring>
#include <mutex>
#include <string>

using namespace atspiaccess;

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

namespace {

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

// What a walk's tree needs of the worker: the bus, the time-out per call, the
// applications found on the desktop, and the focused element's search.
AtspiTree::Services treeServices(LinuxAccessibility::Worker &w)
{
    AtspiTree::Services s;
    s.connection = atspilibrary::functions().atspi_get_a11y_bus();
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
        AtspiAccessible *focused = findFocused(win);
        gobjectlibrary::functions().g_object_unref(win);
        if (!focused)
            return std::nullopt;
        const atspibus::ObjectRef out = objectRefOf(focused);
        gobjectlibrary::functions().g_object_unref(focused);
        return out;
    };
    return s;
}

// Whether the accessibility library and GLib's object library are loaded
// (opened at the first call); says why not once.
bool atspiLibraryLoaded()
{
    const QString error = !atspilibrary::functions().loaded ? atspilibrary::functions().error
                                                            : gobjectlibrary::functions().error;
    if (!error.isEmpty())
        qCWarning(lcPlatform).noquote() << "[LinuxAccessibility] Other applications' fields cannot be read:" << error;
    return error.isEmpty();
}

} // namespace

LinuxAccessibility::LinuxAccessibility()
{
    m_worker = new Worker;
    m_worker->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    atspiaccess::setReleaseThread(m_worker);
    m_thread.setObjectName(QStringLiteral("accessibility"));
    m_thread.start();
    // Connect and probe on the worker: an unanswered bus must not hold up
    // start-up. The probe opens the accessibility library, so it starts once
    // the launch is over (LaunchGate); until it has answered, the layer is
    // not trusted and reads nothing, as when the bus is slow to answer.
    QPointer<Worker> worker(m_worker);
    launchgate::afterLaunch([this, worker] {
        if (!worker)
            return;
        QMetaObject::invokeMethod(
            worker,
            [this] {
                bool ok = false;
                // The accessibility library is opened here, on the worker, at
                // its first use; without it no other application is read.
                const bool library = atspiLibraryLoaded();
                // Without a session bus libdbus ends the process inside atspi_init:
                // ask the bus first, and go without the accessibility layer.
                if (library && accessibilitySessionBusAnswers() && atspilibrary::functions().atspi_init() >= 0) {
                    atspilibrary::functions().atspi_set_timeout(kCallTimeoutMs, 3000);
                    // Messages of the accessibility bus are handled on this thread.
                    atspilibrary::functions().atspi_set_main_context(g_main_context_get_thread_default()
                                                                         ? g_main_context_get_thread_default()
                                                                         : g_main_context_default());
                    if (AtspiAccessible *desktop = atspilibrary::functions().atspi_get_desktop(0)) {
                        Error err;
                        atspilibrary::functions().atspi_accessible_get_child_count(desktop, &err);
                        ok = !err;
                        gobjectlibrary::functions().g_object_unref(desktop);
                    }
                }
                if (ok)
                    listenForFocusAnnouncements(*m_worker);
                m_worker->ready = ok;
                m_trusted.store(ok);
                m_probed.store(true);
            },
            Qt::QueuedConnection);
    });
}

LinuxAccessibility::~LinuxAccessibility()
{
    atspiaccess::setReleaseThread(nullptr);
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

int LinuxAccessibility::requestTree(qint64 pid)
{
    // A browser (Chromium's toolkit) builds the tree of its pages once a
    // client reads the attributes of its application or window, as a screen
    // reader does when it meets it; the desktop's switch alone leaves its
    // windows empty. Asked on the worker, without waiting for the answer.
    if (m_trusted.load() && pid > 0) {
        Worker *w = m_worker;
        QMetaObject::invokeMethod(
            m_worker,
            [w, pid] {
                AtspiAccessible *app = applicationOf(*w, pid);
                if (!app)
                    return;
                Error err;
                if (GHashTable *attributes = atspilibrary::functions().atspi_accessible_get_attributes(app, &err))
                    g_hash_table_unref(attributes);
            },
            Qt::QueuedConnection);
    }
    if (m_requested)
        return 0;
    return requestTreesAgain();
}

int LinuxAccessibility::requestTreesAgain()
{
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
