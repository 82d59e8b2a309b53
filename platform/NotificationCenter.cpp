#include "platform/NotificationCenter.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

NotificationCenter::NotificationCenter(QObject *parent) : QObject(parent) {}

NotificationCenter &NotificationCenter::defaultCenter()
{
    static NotificationCenter *center = [] {
        auto *c = new NotificationCenter;
        if (QCoreApplication::instance())
            c->moveToThread(QCoreApplication::instance()->thread());
        return c;
    }();
    return *center;
}

void NotificationCenter::post(const QString &name, const QVariantMap &userInfo, QObject *object)
{
    if (QThread::currentThread() == thread()) {
        Q_EMIT posted(Notification{name, object, userInfo});
        return;
    }
    postAsync(name, userInfo, object);
}

void NotificationCenter::postAsync(const QString &name, const QVariantMap &userInfo, QObject *object)
{
    Notification n{name, object, userInfo};
    QMetaObject::invokeMethod(
        this, [this, n] { Q_EMIT posted(n); }, Qt::QueuedConnection);
}

QMetaObject::Connection NotificationCenter::observe(const QString &name, QObject *context,
                                                    std::function<void(const Notification &)> handler)
{
    return connect(this, &NotificationCenter::posted, context,
                   [name, handler = std::move(handler)](const Notification &n) {
                       if (n.name == name)
                           handler(n);
                   });
}

#include "moc_NotificationCenter.cpp"
