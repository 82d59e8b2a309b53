#pragma once
// Distributed notifications inside the test process: what was posted is
// kept in order, and deliver() plays a sibling application's post.

#include "platform/DistributedNotifications.h"

#include <QList>
#include <QPointer>
#include <QStringList>

class MemoryDistributedNotifications : public DistributedNotifications {
public:
    void post(const QString &name) override;
    void observe(const QString &name, QObject *context, std::function<void()> handler) override;

    // A post of another process: the observers of that name run.
    void deliver(const QString &name);
    QStringList posted() const { return m_posted; }
    int postedCount(const QString &name) const { return int(m_posted.count(name)); }
    void clearPosted() { m_posted.clear(); }

private:
    struct Observer {
        QString name;
        QPointer<QObject> context;
        std::function<void()> handler;
    };
    QStringList m_posted;
    QList<Observer> m_observers;
};
