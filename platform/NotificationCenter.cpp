#include "platform/NotificationCenter.h"

#include <QMetaObject>
#include <QThread>

NotificationCenter::NotificationCenter(QObject *parent) : QObject(parent) {}

void NotificationCenter::deliver(Notification notification, bool queued)
{
    if (!queued && QThread::currentThread() == thread()) {
        Q_EMIT posted(notification);
        return;
    }
    QMetaObject::invokeMethod(
        this, [this, n = std::move(notification)] { Q_EMIT posted(n); }, Qt::QueuedConnection);
}

QMetaObject::Connection NotificationCenter::observeText(const QString &name, QObject *context,
                                                        std::function<void(const Notification &)> handler)
{
    return connect(this, &NotificationCenter::posted, context,
                   [name, handler = std::move(handler)](const Notification &n) {
                       if (n.name == name)
                           handler(n);
                   });
}

#include "moc_NotificationCenter.cpp"
