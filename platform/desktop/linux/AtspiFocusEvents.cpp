#include "platform/desktop/linux/AtspiFocusEvents.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QSocketNotifier>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {
// The events applications send once a listener has registered them.
constexpr const char *kFocusEventNames[] = {"object:state-changed:focused", "object:state-changed:active",
                                            "object:text-caret-moved", "object:text-selection-changed",
                                            "window:activate"};
// The bus's calls never hold anything up: each answer is waited for this long
// at most, in the background.
constexpr int kFocusBusCallMs = 5000;

xcb_atom_t internAtom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name),
                                                           nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// Whether a window manager that publishes EWMH runs on this root window.
bool hasWindowManager(xcb_connection_t *c, xcb_window_t root)
{
    const xcb_atom_t check = internAtom(c, "_NET_SUPPORTING_WM_CHECK");
    if (check == XCB_ATOM_NONE)
        return false;
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, check, XCB_ATOM_WINDOW, 0, 1), nullptr);
    const bool present = reply && xcb_get_property_value_length(reply) >= 4;
    std::free(reply);
    return present;
}
} // namespace

AtspiFocusEvents::AtspiFocusEvents(QObject *parent) : FocusEvents(parent)
{
    watchActiveWindow();
    askBusAddress();
}

AtspiFocusEvents::~AtspiFocusEvents()
{
    delete m_xNotifier;
    if (m_x)
        xcb_disconnect(m_x);
    if (m_bus.isConnected())
        QDBusConnection::disconnectFromBus(m_bus.name());
}

void AtspiFocusEvents::watchActiveWindow()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return;
    int screenNumber = 0;
    xcb_connection_t *c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    const xcb_atom_t active = internAtom(c, "_NET_ACTIVE_WINDOW");
    if (!screens.rem || active == XCB_ATOM_NONE || !hasWindowManager(c, screens.data->root)) {
        xcb_disconnect(c);
        return;
    }
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, screens.data->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
    m_x = c;
    m_activeWindowAtom = active;
    m_xNotifier = new QSocketNotifier(xcb_get_file_descriptor(c), QSocketNotifier::Read, this);
    connect(m_xNotifier, &QSocketNotifier::activated, this, &AtspiFocusEvents::readWindowEvents);
    m_windowManagerWatched = true;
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
