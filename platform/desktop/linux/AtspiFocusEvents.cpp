#include "platform/desktop/linux/AtspiFocusEvents.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QSocketNotifier>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

namespace {
// The events applications send once a listener has registered them.
constexpr const char *kFocusEventNames[] = {"object:state-changed:focused", "object:state-changed:active",
                                            "object:text-caret-moved", "object:text-selection-changed",
                                            "window:activate"};
// The bus's calls never hold anything up: each answer is waited for this long
// at most, in the background.
constexpr int kFocusBusCallMs = 5000;

// The atom asked for, once the server answers (none when it gives no answer).
xcb_atom_t answeredAtom(xcb_connection_t *c, xcb_intern_atom_cookie_t request)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(c, request, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

xcb_intern_atom_cookie_t askAtom(xcb_connection_t *c, const char *name)
{
    return xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name);
}

// A connection of its own to $DISPLAY whose root window reports its property
// changes, when a window manager that publishes EWMH runs on it (none
// otherwise); `activeAtom` gets the atom of _NET_ACTIVE_WINDOW. Waits for the
// server: called off the GUI thread.
xcb_connection_t *connectToWindowManager(xcb_atom_t *activeAtom)
{
    int screenNumber = 0;
    xcb_connection_t *c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return nullptr;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem) {
        xcb_disconnect(c);
        return nullptr;
    }
    const xcb_window_t root = screens.data->root;
    // Both atoms are asked for together, then the window manager's check
    // window: two round trips.
    const xcb_intern_atom_cookie_t activeRequest = askAtom(c, "_NET_ACTIVE_WINDOW");
    const xcb_intern_atom_cookie_t checkRequest = askAtom(c, "_NET_SUPPORTING_WM_CHECK");
    const xcb_atom_t active = answeredAtom(c, activeRequest);
    const xcb_atom_t check = answeredAtom(c, checkRequest);
    bool windowManager = false;
    if (active != XCB_ATOM_NONE && check != XCB_ATOM_NONE) {
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            c, xcb_get_property(c, 0, root, check, XCB_ATOM_WINDOW, 0, 1), nullptr);
        windowManager = reply && xcb_get_property_value_length(reply) >= 4;
        std::free(reply);
    }
    if (!windowManager) {
        xcb_disconnect(c);
        return nullptr;
    }
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
    *activeAtom = active;
    return c;
}

// The connection on its way from the search's thread to the watcher; closed
// when the watcher is gone before it arrives.
struct FoundWindowManager {
    xcb_connection_t *connection = nullptr;
    xcb_atom_t activeAtom = XCB_ATOM_NONE;
    FoundWindowManager() = default;
    FoundWindowManager(const FoundWindowManager &) = delete;
    FoundWindowManager &operator=(const FoundWindowManager &) = delete;
    ~FoundWindowManager()
    {
        if (connection)
            xcb_disconnect(connection);
    }
};
} // namespace

AtspiFocusEvents::AtspiFocusEvents(QObject *parent) : FocusEvents(parent)
{
    findWindowManager();
    askBusAddress();
}

AtspiFocusEvents::~AtspiFocusEvents()
{
    // A connection the search still sends is closed with its queued call.
    if (m_windowManagerSearch.joinable())
        m_windowManagerSearch.join();
    delete m_xNotifier;
    if (m_x)
        xcb_disconnect(m_x);
    if (m_bus.isConnected())
        QDBusConnection::disconnectFromBus(m_bus.name());
}

void AtspiFocusEvents::findWindowManager()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return;
    // Connecting and asking take round trips to the X server, which the GUI
    // thread does not wait for: the answer comes back as a queued call.
    m_windowManagerSearch = std::thread([this] {
        auto found = std::make_shared<FoundWindowManager>();
        found->connection = connectToWindowManager(&found->activeAtom);
        QMetaObject::invokeMethod(
            this, [this, found] { watchActiveWindow(std::exchange(found->connection, nullptr), found->activeAtom); },
            Qt::QueuedConnection);
    });
}

void AtspiFocusEvents::watchActiveWindow(xcb_connection_t *connection, quint32 activeWindowAtom)
{
    if (!connection)
        return;
    m_x = connection;
    m_activeWindowAtom = activeWindowAtom;
    m_xNotifier = new QSocketNotifier(xcb_get_file_descriptor(connection), QSocketNotifier::Read, this);
    connect(m_xNotifier, &QSocketNotifier::activated, this, &AtspiFocusEvents::readWindowEvents);
    const bool wasAvailable = isAvailable();
    m_windowManagerWatched = true;
    if (!wasAvailable && isAvailable())
        Q_EMIT availabilityChanged(true);
}

void AtspiFocusEvents::readWindowEvents()
{
    bool activeChanged = false;
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_x)) {
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY
            && reinterpret_cast<const xcb_property_notify_event_t *>(event)->atom == m_activeWindowAtom)
            activeChanged = true;
        std::free(event);
    }
    if (xcb_connection_has_error(m_x)) {
        // The display is gone: nothing announces the active window any more.
        m_xNotifier->setEnabled(false);
        const bool wasAvailable = isAvailable();
        m_windowManagerWatched = false;
        if (wasAvailable)
            Q_EMIT availabilityChanged(false);
        return;
    }
    if (activeChanged)
        Q_EMIT changed();
}

void AtspiFocusEvents::askBusAddress()
{
    // The address the session publishes, as the accessibility library finds it.
    const QString published = qEnvironmentVariable("AT_SPI_BUS_ADDRESS");
    if (!published.isEmpty()) {
        joinBus(published);
        return;
    }
    QDBusConnection session = QDBusConnection::sessionBus();
    if (!session.isConnected())
        return;
    const QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"), QStringLiteral("org.a11y.Bus"),
        QStringLiteral("GetAddress"));
    auto *watcher = new QDBusPendingCallWatcher(session.asyncCall(ask, kFocusBusCallMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        const QDBusPendingReply<QString> reply = *call;
        if (!reply.isError() && !reply.value().isEmpty())
            joinBus(reply.value());
    });
}

void AtspiFocusEvents::joinBus(const QString &address)
{
    m_bus = QDBusConnection::connectToBus(address, QStringLiteral("vantorix-focus-events"));
    if (!m_bus.isConnected())
        return;
    const QString any;
    const QString objectEvents = QStringLiteral("org.a11y.atspi.Event.Object");
    const bool listening = m_bus.connect(any, any, objectEvents, QStringLiteral("StateChanged"), this,
                                         SLOT(stateChanged(QDBusMessage)))
        && m_bus.connect(any, any, objectEvents, QStringLiteral("TextCaretMoved"), this, SLOT(focusMoved()))
        && m_bus.connect(any, any, objectEvents, QStringLiteral("TextSelectionChanged"), this, SLOT(focusMoved()))
        && m_bus.connect(any, any, QStringLiteral("org.a11y.atspi.Event.Window"), QStringLiteral("Activate"), this,
                         SLOT(focusMoved()));
    if (!listening)
        return;
    for (const char *name : kFocusEventNames) {
        QDBusMessage registration = QDBusMessage::createMethodCall(
            QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/registry"),
            QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("RegisterEvent"));
        registration << QString::fromLatin1(name);
        m_bus.asyncCall(registration, kFocusBusCallMs);
    }
    const bool wasAvailable = isAvailable();
    m_busJoined = true;
    if (!wasAvailable && isAvailable())
        Q_EMIT availabilityChanged(true);
}

void AtspiFocusEvents::stateChanged(const QDBusMessage &message)
{
    const QList<QVariant> arguments = message.arguments();
    if (arguments.isEmpty())
        return;
    const QString state = arguments.first().toString();
    if (state == QLatin1String("focused") || state == QLatin1String("active"))
        Q_EMIT changed();
}

void AtspiFocusEvents::focusMoved()
{
    Q_EMIT changed();
}

#include "moc_AtspiFocusEvents.cpp"
