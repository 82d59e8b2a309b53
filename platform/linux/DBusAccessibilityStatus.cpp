#include "platform/linux/DBusAccessibilityStatus.h"

#include "platform/linux/DBusBooleanProperty.h"

#include <QDBusConnection>

namespace {
const QString kService = QStringLiteral("org.a11y.Bus");
const QString kPath = QStringLiteral("/org/a11y/bus");
const QString kInterface = QStringLiteral("org.a11y.Status");
const QString kProperty = QStringLiteral("IsEnabled");
} // namespace

DBusAccessibilityStatus::DBusAccessibilityStatus(QObject *parent) : QObject(parent)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Heard from any sender: naming the service here would make Qt look its
    // owner up on the bus while the launch waits. A change only has the
    // switch read again from the launcher itself, so another client's
    // signal cannot set it.
    bus.connect(QString(), kPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                QStringLiteral("PropertiesChanged"), this, SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
    refresh();
}

void DBusAccessibilityStatus::refresh()
{
    if (!QDBusConnection::sessionBus().isConnected())
        return;
    dbusproperty::readBoolean(kService, kPath, kInterface, kProperty, this, [this](std::optional<bool> enabled) {
        if (enabled != m_enabled) {
            m_enabled = enabled;
            Q_EMIT changed();
        }
    });
}

void DBusAccessibilityStatus::propertiesChanged(const QString &interface, const QVariantMap &changed,
                                                const QStringList &invalidated)
{
    if (interface == kInterface && (changed.contains(kProperty) || invalidated.contains(kProperty)))
        refresh();
}

#include "moc_DBusAccessibilityStatus.cpp"
