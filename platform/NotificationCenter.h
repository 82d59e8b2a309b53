#pragma once
// Named notifications with a user-info map, delivered on the main thread.
// post() from the main thread delivers at once; from any other thread it is
// queued to the main thread. postAsync() always queues.

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>

struct Notification {
    QString name;
    QObject *object = nullptr;
    QVariantMap userInfo;
};

class NotificationCenter : public QObject {
    Q_OBJECT
public:
    explicit NotificationCenter(QObject *parent = nullptr);

    static NotificationCenter &defaultCenter();

    void post(const QString &name, const QVariantMap &userInfo = {}, QObject *object = nullptr);
    void postAsync(const QString &name, const QVariantMap &userInfo = {}, QObject *object = nullptr);

    // Calls handler on the main thread for each notification of that name until
    // context is destroyed or the connection is disconnected.
    QMetaObject::Connection observe(const QString &name, QObject *context,
                                    std::function<void(const Notification &)> handler);

Q_SIGNALS:
    void posted(const Notification &notification);
};
