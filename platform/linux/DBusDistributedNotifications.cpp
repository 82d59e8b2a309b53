#include "platform/linux/DBusDistributedNotifications.h"

#include <QDBusConnection>
#include <QDBusMessage>

DBusDistributedNotifications::DBusDistributedNotifications(QObject *parent) : QObject(parent)
{
    // Asking for the bus without an address would make D-Bus try to start one.
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        m_connected = QDBusConnection::sessionBus().isConnected();
}

DBusDistributedNotifications::~DBusDistributedNotifications()
{
    if (m_listening)
        QDBusConnection::sessionBus().disconnect(QString(), QString::fromLatin1(kPath), QString::fromLatin1(kInterface),
                                                 QString::fromLatin1(kMember), this, SLOT(onPosted(QString)));
}

void DBusDistributedNotifications::post(const QString &name)
{
    if (!m_connected)
        return;
    QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(kPath), QString::fromLatin1(kInterface),
                                                     QString::fromLatin1(kMember));
    signal << name;
    QDBusConnection::sessionBus().send(signal);
}

void DBusDistributedNotifications::observe(const QString &name, QObject *context, std::function<void()> handler)
{
    m_observers.append({name, context, std::move(handler)});
    if (m_listening || !m_connected)
        return;
    m_listening = QDBusConnection::sessionBus().connect(QString(), QString::fromLatin1(kPath),
                                                        QString::fromLatin1(kInterface), QString::fromLatin1(kMember),
                                                        this, SLOT(onPosted(QString)));
}

void DBusDistributedNotifications::onPosted(const QString &name)
{
    m_observers.removeIf([](const Observer &o) { return !o.context; });
    const QList<Observer> observers = m_observers;
    for (const Observer &o : observers)
        if (o.name == name && o.context)
            o.handler();
}

#include "moc_DBusDistributedNotifications.cpp"
