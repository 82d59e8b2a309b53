#include "platform/linux/DBusAccessibilityStatus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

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
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage get = QDBusMessage::createMethodCall(
        kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << kInterface << kProperty;
    auto *pending = new QDBusPendingCallWatcher(bus.asyncCall(get, 2000), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *w;
        std::optional<bool> enabled;
        if (!reply.isError() && reply.value().variant().typeId() == QMetaType::Bool)
            enabled = reply.value().variant().toBool();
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
