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
    bus.connect(kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"),
                this, SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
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
    if (interface != kInterface)
        return;
    if (changed.contains(kProperty) && changed.value(kProperty).typeId() == QMetaType::Bool) {
        const bool on = changed.value(kProperty).toBool();
        if (m_enabled != on) {
            m_enabled = on;
            Q_EMIT this->changed();
        }
    } else if (invalidated.contains(kProperty)) {
        refresh();
    }
}

#include "moc_DBusAccessibilityStatus.cpp"
