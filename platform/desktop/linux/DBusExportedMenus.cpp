#include "platform/desktop/linux/DBusExportedMenus.h"

#include "platform/PlatformLogging.h"
#include "platform/desktop/linux/ExportedMenuParsing.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QMutexLocker>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdlib>

struct DBusExportedMenus::Where {
    QString gtkService;
    QString menubarPath;
    QString appMenuPath;
    QString applicationPath;
    QString windowPath;
    QString dbusmenuService;
    QString dbusmenuPath;
};

namespace {

using namespace exportedmenus;

const QString kGtkMenus = QStringLiteral("org.gtk.Menus");
const QString kGtkActions = QStringLiteral("org.gtk.Actions");
const QString kDbusmenu = QStringLiteral("com.canonical.dbusmenu");
// A window property longer than this (in 32-bit units) names nothing we read.
constexpr uint32_t kMaxPropertyWords = 256;

const std::array<const char *, 7> kMenuProperties = {
    "_GTK_UNIQUE_BUS_NAME",           "_GTK_MENUBAR_OBJECT_PATH", "_GTK_APP_MENU_OBJECT_PATH",
    "_GTK_APPLICATION_OBJECT_PATH",   "_GTK_WINDOW_OBJECT_PATH",  "_KDE_NET_WM_APPMENU_SERVICE_NAME",
    "_KDE_NET_WM_APPMENU_OBJECT_PATH"};

// A blocking call that ends within the call's time-out and the reading's
// deadline; none for an error, a time-out or another signature.
std::optional<QDBusMessage> callWithin(QDBusConnection &bus, const QDBusMessage &call, const QDeadlineTimer &deadline,
                                       const QString &signature)
{
    const qint64 left = deadline.remainingTime();
    if (left == 0)
        return std::nullopt;
    const int timeout = int(left < 0 ? DBusExportedMenus::kCallTimeoutMs
                                     : std::min<qint64>(left, DBusExportedMenus::kCallTimeoutMs));
    const QDBusMessage reply = bus.call(call, QDBus::Block, timeout);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != signature)
        return std::nullopt;
    return reply;
}

QDBusArgument argumentOf(const QDBusMessage &reply, int index)
{
    return reply.arguments().value(index).value<QDBusArgument>();
}

// The process that owns the bus name now; 0 when the bus does not say.
qint64 ownerPid(QDBusConnection &bus, const QString &service, const QDeadlineTimer &deadline)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionUnixProcessID"));
    call << service;
    const std::optional<QDBusMessage> reply = callWithin(bus, call, deadline, QStringLiteral("u"));
    return reply ? qint64(reply->arguments().value(0).toUInt()) : 0;
}

bool ownedBy(QDBusConnection &bus, const QString &service, qint64 pid, const QDeadlineTimer &deadline)
{
    const qint64 owner = ownerPid(bus, service, deadline);
    if (owner == pid && pid > 0)
        return true;
    qCDebug(lcPlatform).noquote() << QStringLiteral(
                                         "[DBusExportedMenus] %1 belongs to process %2, not to the window's %3")
                                         .arg(service)
                                         .arg(owner)
                                         .arg(pid);
    return false;
}

std::optional<QHash<QString, bool>> describeActions(QDBusConnection &bus, const QString &service, const QString &path,
                                                    const QDeadlineTimer &deadline)
{
    if (!isValidObjectPath(path))
        return std::nullopt;
    const QDBusMessage call = QDBusMessage::createMethodCall(service, path, kGtkActions, QStringLiteral("DescribeAll"));
    const std::optional<QDBusMessage> reply = callWithin(bus, call, deadline, QStringLiteral("a{s(bgav)}"));
    if (!reply)
        return std::nullopt;
    return readActionDescriptions(argumentOf(*reply, 0));
}

} // namespace

GMenuMenus DBusExportedMenus::readMenuModel(QDBusConnection &bus, const QString &service, const QString &path,
                                            const QDeadlineTimer &deadline)
{
    GMenuMenus menus;
    int budget = Limits{}.maxVisits;
    QList<uint> asked;
    QList<uint> groups{0};
    for (int round = 0; round < DBusExportedMenus::kMaxRounds && !groups.isEmpty(); ++round) {
        QDBusMessage call = QDBusMessage::createMethodCall(service, path, kGtkMenus, QStringLiteral("Start"));
        call << QVariant::fromValue(groups);
        const std::optional<QDBusMessage> reply = callWithin(bus, call, deadline, QStringLiteral("a(uuaa{sv})"));
        asked += groups;
        if (!reply || !readGMenuStart(argumentOf(*reply, 0), menus, budget))
            break;
        groups.clear();
        for (uint group : missingGMenuGroups(menus))
            if (!asked.contains(group) && asked.size() + groups.size() < Limits{}.maxGroups)
                groups.append(group);
    }
    if (!asked.isEmpty()) {
        QDBusMessage end = QDBusMessage::createMethodCall(service, path, kGtkMenus, QStringLiteral("End"));
        end << QVariant::fromValue(asked);
        end.setAutoStartService(false);
        bus.send(end);
    }
    return menus;
}

namespace {

std::optional<DbusmenuNode> readLayout(QDBusConnection &bus, const QString &service, const QString &path,
                                       const QDeadlineTimer &deadline)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, kDbusmenu, QStringLiteral("GetLayout"));
    call << 0 << Limits{}.maxLevels
         << QStringList{QStringLiteral("label"), QStringLiteral("enabled"),          QStringLiteral("visible"),
                        QStringLiteral("type"),  QStringLiteral("children-display"), QStringLiteral("shortcut")};
    const std::optional<QDBusMessage> reply = callWithin(bus, call, deadline, QStringLiteral("u(ia{sv}av)"));
    if (!reply)
        return std::nullopt;
    int budget = Limits{}.maxVisits;
    return readDbusmenuLayout(argumentOf(*reply, 1), budget);
}

} // namespace

std::optional<DbusmenuNode> DBusExportedMenus::readDbusmenu(QDBusConnection &bus, const QString &service,
                                                            const QString &path, const QDeadlineTimer &deadline)
{
    std::optional<DbusmenuNode> root = readLayout(bus, service, path, deadline);
    QList<int> asked;
    for (int round = 0; root && round < DBusExportedMenus::kMaxRounds; ++round) {
        QList<int> unfilled;
        for (int id : unfilledDbusmenuSubmenus(*root))
            if (!asked.contains(id) && asked.size() + unfilled.size() < Limits{}.maxGroups)
                unfilled.append(id);
        if (unfilled.isEmpty())
            break;
        asked += unfilled;
        QDBusMessage group = QDBusMessage::createMethodCall(service, path, kDbusmenu,
                                                            QStringLiteral("AboutToShowGroup"));
        group << QVariant::fromValue(unfilled);
        if (!callWithin(bus, group, deadline, QStringLiteral("aiai"))) {
            // An older exporter knows only the one-item form.
            for (int id : std::as_const(unfilled)) {
                QDBusMessage one = QDBusMessage::createMethodCall(service, path, kDbusmenu,
                                                                  QStringLiteral("AboutToShow"));
                one << id;
                if (!callWithin(bus, one, deadline, QStringLiteral("b")) && deadline.hasExpired())
                    break;
            }
        }
        std::optional<DbusmenuNode> again = readLayout(bus, service, path, deadline);
        if (!again)
            break;
        root = std::move(again);
    }
    return root;
}

DBusExportedMenus::DBusExportedMenus(const QByteArray &displayName, QDBusConnection bus)
    : m_displayName(displayName), m_bus(std::move(bus))
{}

DBusExportedMenus::~DBusExportedMenus()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

QString DBusExportedMenus::windowProperty(quint64 window, const char *name)
{
    QMutexLocker locker(&m_lock);
    if (!m_tried) {
        m_tried = true;
        const char *display = m_displayName.isEmpty() ? nullptr : m_displayName.constData();
        if (display || !qEnvironmentVariableIsEmpty("DISPLAY")) {
            xcb_connection_t *c = xcb_connect(display, nullptr);
            if (c && !xcb_connection_has_error(c))
                m_connection = c;
            else if (c)
                xcb_disconnect(c);
        }
    }
    if (!m_connection || window == 0 || xcb_connection_has_error(m_connection))
        return {};
    xcb_connection_t *c = m_connection;
    const auto atomCookie = xcb_intern_atom(c, 1, uint16_t(qstrlen(name)), name);
    const auto utf8Cookie = xcb_intern_atom(c, 0, 11, "UTF8_STRING");
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(c, atomCookie, nullptr);
    xcb_intern_atom_reply_t *utf8 = xcb_intern_atom_reply(c, utf8Cookie, nullptr);
    QString out;
    if (atom && atom->atom != XCB_ATOM_NONE && utf8) {
        const auto cookie = xcb_get_property(c, 0, xcb_window_t(window), atom->atom, XCB_GET_PROPERTY_TYPE_ANY, 0,
                                             kMaxPropertyWords);
        if (xcb_get_property_reply_t *reply = xcb_get_property_reply(c, cookie, nullptr)) {
            // A value cut at the limit names nothing whole: it is not used.
            if ((reply->type == utf8->atom || reply->type == XCB_ATOM_STRING) && reply->format == 8
                && reply->bytes_after == 0) {
                const int length = xcb_get_property_value_length(reply);
                out = QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(reply)), length);
            }
            std::free(reply);
        }
    }
    std::free(atom);
    std::free(utf8);
    return out;
}

DBusExportedMenus::Where DBusExportedMenus::locate(quint64 window)
{
    std::array<QString, kMenuProperties.size()> values;
    for (size_t i = 0; i < kMenuProperties.size(); ++i)
        values[i] = windowProperty(window, kMenuProperties[i]);
    Where where;
    if (isValidBusName(values[0])) {
        where.gtkService = values[0];
        for (auto [field, value] :
             {std::pair{&where.menubarPath, values[1]}, std::pair{&where.appMenuPath, values[2]},
              std::pair{&where.applicationPath, values[3]}, std::pair{&where.windowPath, values[4]}})
            if (isValidObjectPath(value))
                *field = value;
    }
    if (isValidBusName(values[5]) && isValidObjectPath(values[6])) {
        where.dbusmenuService = values[5];
        where.dbusmenuPath = values[6];
    }
    return where;
}

std::optional<QList<ExportedMenuEntry>> DBusExportedMenus::read(const RunningApplication &application)
{
    if (application.window == 0 || application.pid <= 0 || !m_bus.isConnected())
        return std::nullopt;
    const Where where = locate(application.window);
    const bool gtk = !where.gtkService.isEmpty() && (!where.menubarPath.isEmpty() || !where.appMenuPath.isEmpty());
    const bool dbusmenu = !where.dbusmenuService.isEmpty();
    if (!gtk && !dbusmenu)
        return std::nullopt;
    const QDeadlineTimer deadline(kReadingDeadlineMs);
    QList<ExportedMenuEntry> out;
    if (gtk && ownedBy(m_bus, where.gtkService, application.pid, deadline)) {
        GMenuSource source;
        source.service = where.gtkService;
        source.pid = application.pid;
        source.applicationPath = where.applicationPath;
        source.windowPath = where.windowPath;
        source.applicationActions =
            describeActions(m_bus, where.gtkService, where.applicationPath, deadline).value_or(QHash<QString, bool>());
        source.windowActions =
            describeActions(m_bus, where.gtkService, where.windowPath, deadline).value_or(QHash<QString, bool>());
        if (!where.appMenuPath.isEmpty()) {
            ExportedMenuEntry appMenu;
            appMenu.title = application.name.isEmpty() ? QStringLiteral("Application") : application.name;
            appMenu.children = gmenuEntries(readMenuModel(m_bus, where.gtkService, where.appMenuPath, deadline),
                                            source);
            if (!appMenu.children.isEmpty())
                out.append(std::move(appMenu));
        }
        if (!where.menubarPath.isEmpty())
            out.append(gmenuEntries(readMenuModel(m_bus, where.gtkService, where.menubarPath, deadline), source));
    }
    if (out.isEmpty() && dbusmenu && ownedBy(m_bus, where.dbusmenuService, application.pid, deadline)) {
        if (const std::optional<DbusmenuNode> root = readDbusmenu(m_bus, where.dbusmenuService, where.dbusmenuPath,
                                                                  deadline))
            out = dbusmenuEntries(*root, where.dbusmenuService, where.dbusmenuPath, application.pid);
    }
    if (deadline.hasExpired())
        qCDebug(lcPlatform).noquote()
            << QStringLiteral("[DBusExportedMenus] reading %1's menus ran out of time").arg(application.name);
    return out;
}

bool DBusExportedMenus::activate(const ExportedMenuTarget &target)
{
    if (target.kind == ExportedMenuTarget::Kind::None || !isValidBusName(target.service)
        || !isValidObjectPath(target.path) || !m_bus.isConnected())
        return false;
    const QDeadlineTimer deadline(2 * kCallTimeoutMs);
    if (!ownedBy(m_bus, target.service, target.pid, deadline))
        return false;
    if (target.kind == ExportedMenuTarget::Kind::Action) {
        QDBusMessage call = QDBusMessage::createMethodCall(target.service, target.path, kGtkActions,
                                                           QStringLiteral("Activate"));
        call << target.action << QVariant::fromValue(target.parameter) << QVariantMap();
        return callWithin(m_bus, call, deadline, QString()).has_value();
    }
    QDBusMessage call = QDBusMessage::createMethodCall(target.service, target.path, kDbusmenu, QStringLiteral("Event"));
    call << target.itemId << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(0)) << 0u;
    return callWithin(m_bus, call, deadline, QString()).has_value();
}
