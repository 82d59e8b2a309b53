#include "platform/linux/DBusBooleanProperty.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace dbusproperty {

void readBoolean(const QString &service, const QString &path, const QString &interface, const QString &property,
                 QObject *context, std::function<void(std::optional<bool>)> done)
{
    QDBusMessage get = QDBusMessage::createMethodCall(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << interface << property;
    auto *pending = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(get, 2000), context);
    QObject::connect(pending, &QDBusPendingCallWatcher::finished, context,
                     [done = std::move(done)](QDBusPendingCallWatcher *w) {
                         w->deleteLater();
                         const QDBusPendingReply<QDBusVariant> reply = *w;
                         std::optional<bool> value;
                         if (!reply.isError() && reply.value().variant().typeId() == QMetaType::Bool)
                             value = reply.value().variant().toBool();
                         done(value);
                     });
}

} // namespace dbusproperty
