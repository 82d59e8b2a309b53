#include "platform/linux/DBusSessionEvents.h"

#include "platform/PlatformLogging.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusObjectPath>
#include <QVariantMap>

namespace {
const QString kSessionEventsLogin1 = QStringLiteral("org.freedesktop.login1");

} // namespace

DBusSessionEvents::DBusSessionEvents(QObject *parent) : SessionEvents(parent)
{
    QDBusConnection system = QDBusConnection::systemBus();
    if (system.isConnected()) {
        m_listening |= system.connect(kSessionEventsLogin1, QStringLiteral("/org/freedesktop/login1"),
                                      QStringLiteral("org.freedesktop.login1.Manager"),
                                      QStringLiteral("PrepareForSleep"), this, SLOT(onPrepareForSleep(bool)));
        // The logind session of this process ($XDG_SESSION_ID, else the
        // process's own), asked without waiting.
        const QByteArray id = qgetenv("XDG_SESSION_ID");
        QDBusMessage find = QDBusMessage::createMethodCall(
            kSessionEventsLogin1, QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"),
            id.isEmpty() ? QStringLiteral("GetSessionByPID") : QStringLiteral("GetSession"));
        if (id.isEmpty())
            find << quint32(QCoreApplication::applicationPid());
        else
            find << QString::fromUtf8(id);
        auto *watcher = new QDBusPendingCallWatcher(system.asyncCall(find), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, system](QDBusPendingCallWatcher *w) {
            w->deleteLater();
            QDBusPendingReply<QDBusObjectPath> reply = *w;
            if (reply.isError()) {
                qCInfo(lcPlatform) << "[SessionEvents] no logind session: lock and session switches are not announced";
                return;
            }
            const QString session = reply.value().path();
            QDBusConnection bus = system;
            const QString iface = QStringLiteral("org.freedesktop.login1.Session");
            bus.connect(kSessionEventsLogin1, session, iface, QStringLiteral("Lock"), this, SLOT(onLock()));
            bus.connect(kSessionEventsLogin1, session, iface, QStringLiteral("Unlock"), this, SLOT(onUnlock()));
            bus.connect(kSessionEventsLogin1, session, QStringLiteral("org.freedesktop.DBus.Properties"),
                        QStringLiteral("PropertiesChanged"), this,
                        SLOT(onSessionPropertiesChanged(QString, QVariantMap, QStringList)));
        });
    } else {
        qCInfo(lcPlatform) << "[SessionEvents] no system bus: sleep and wake are not announced";
    }
    QDBusConnection sessionBus = QDBusConnection::sessionBus();
    if (sessionBus.isConnected()) {
        m_listening |= sessionBus.connect(
            QString(), QStringLiteral("/org/freedesktop/ScreenSaver"), QStringLiteral("org.freedesktop.ScreenSaver"),
            QStringLiteral("ActiveChanged"), this, SLOT(onScreenSaverActiveChanged(bool)));
    }
}

void DBusSessionEvents::onPrepareForSleep(bool sleeping)
{
    if (sleeping)
        Q_EMIT willSleep();
    else
        Q_EMIT didWake();
}

void DBusSessionEvents::onLock()
{
    Q_EMIT screenLocked();
}

void DBusSessionEvents::onUnlock()
{
    Q_EMIT screenUnlocked();
}

void DBusSessionEvents::onScreenSaverActiveChanged(bool active)
{
    // The screen saver's lock is the desktop's lock.
    if (active == m_saverActive)
        return;
    m_saverActive = active;
    if (active)
        Q_EMIT screenLocked();
    else
        Q_EMIT screenUnlocked();
}

void DBusSessionEvents::onSessionPropertiesChanged(const QString &interface, const QVariantMap &changed,
                                                   const QStringList &)
{
    if (interface != QLatin1String("org.freedesktop.login1.Session"))
        return;
    const auto active = changed.constFind(QStringLiteral("Active"));
    if (active == changed.constEnd())
        return;
    if (active->toBool())
        Q_EMIT sessionBecameActive();
    else
        Q_EMIT sessionResignedActive();
}

#include "moc_DBusSessionEvents.cpp"
