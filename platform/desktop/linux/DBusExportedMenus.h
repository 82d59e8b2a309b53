#pragma once
// Exported menus over the session bus: the window's X properties say where
// (_GTK_UNIQUE_BUS_NAME with _GTK_MENUBAR_OBJECT_PATH, _GTK_APP_MENU_OBJECT_PATH,
// _GTK_APPLICATION_OBJECT_PATH and _GTK_WINDOW_OBJECT_PATH; or
// _KDE_NET_WM_APPMENU_SERVICE_NAME with _KDE_NET_WM_APPMENU_OBJECT_PATH), and
// the menus are read with blocking QtDBus calls, each bounded by a time-out
// and the whole reading by a deadline. The bus name must belong to the
// window's process (asked of the bus before reading and before activating).
// Any thread but the GUI thread, several at once.

#include "platform/desktop/ExportedMenus.h"
#include "platform/desktop/linux/ExportedMenuParsing.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QMutex>

class QDeadlineTimer;
struct xcb_connection_t;

class DBusExportedMenus : public ExportedMenus {
public:
    static constexpr int kCallTimeoutMs = 1000;
    static constexpr int kReadingDeadlineMs = 3000;
    // Rounds of asking for the groups (GMenuModel) or submenus (dbusmenu)
    // that an answer links to.
    static constexpr int kMaxRounds = 4;

    // displayName: the X display (empty: $DISPLAY); bus: the session bus.
    explicit DBusExportedMenus(const QByteArray &displayName = {}, QDBusConnection bus = QDBusConnection::sessionBus());
    ~DBusExportedMenus() override;

    std::optional<QList<ExportedMenuEntry>> read(const RunningApplication &application) override;
    bool activate(const ExportedMenuTarget &target) override;

    // The window's text property (UTF8_STRING or STRING), at most 1 KiB; empty when unset.
    QString windowProperty(quint64 window, const char *name);

    // One exported menu model with the groups it links to, read round by
    // round (the subscriptions are ended after).
    static exportedmenus::GMenuMenus readMenuModel(QDBusConnection &bus, const QString &service, const QString &path,
                                                   const QDeadlineTimer &deadline);
    // A dbusmenu layout, its submenus filled late asked to fill themselves first.
    static std::optional<exportedmenus::DbusmenuNode> readDbusmenu(QDBusConnection &bus, const QString &service,
                                                                   const QString &path, const QDeadlineTimer &deadline);

private:
    struct Where;
    Where locate(quint64 window);

    QByteArray m_displayName;
    QDBusConnection m_bus;
    QMutex m_lock;
    xcb_connection_t *m_connection = nullptr;
    bool m_tried = false;
};
