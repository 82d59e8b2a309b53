#include "platform/linux/DBusReaderBus.h"

#include "platform/linux/DBusBooleanProperty.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>

DBusReaderBus::DBusReaderBus(QObject *parent) : ReaderBus(parent)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    m_watcher = new QDBusServiceWatcher(QString::fromLatin1(kSiblingName), bus,
                                        QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString &, const QString &, const QString &owner) {
                m_running = !owner.isEmpty();
                m_enabled.reset();
                Q_EMIT siblingChanged();
                if (m_running)
                    readEnabled();
            });
    refresh();
}

void DBusReaderBus::refresh()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    ask << QString::fromLatin1(kSiblingName);
    auto *pending = new QDBusPendingCallWatcher(bus.asyncCall(ask, 2000), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusPendingReply<bool> reply = *w;
        const bool running = !reply.isError() && reply.value();
        if (running != m_running) {
            m_running = running;
            Q_EMIT siblingChanged();
        }
        if (m_running)
            readEnabled();
    });
}

void DBusReaderBus::readEnabled()
{
    // Only a Boolean answers; anything else counts as no answer (on).
    dbusproperty::readBoolean(QString::fromLatin1(kSiblingName), QString::fromLatin1(kPath),
                              QString::fromLatin1(kInterface), QString::fromLatin1(kEnabledProperty), this,
                              [this](std::optional<bool> enabled) {
                                  if (enabled != m_enabled) {
                                      m_enabled = enabled;
                                      Q_EMIT siblingChanged();
                                  }
                              });
}

#include "moc_DBusReaderBus.cpp"
