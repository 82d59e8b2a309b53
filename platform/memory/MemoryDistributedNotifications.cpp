#include "platform/memory/MemoryDistributedNotifications.h"

void MemoryDistributedNotifications::post(const QString &name)
{
    m_posted.append(name);
}

void MemoryDistributedNotifications::observe(const QString &name, QObject *context, std::function<void()> handler)
{
    m_observers.append({name, context, std::move(handler)});
}

void MemoryDistributedNotifications::deliver(const QString &name)
{
    m_observers.removeIf([](const Observer &o) { return !o.context; });
    const QList<Observer> observers = m_observers;
    for (const Observer &o : observers)
        if (o.name == name && o.context)
            o.handler();
}
