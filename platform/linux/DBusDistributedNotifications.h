#pragma once
// Distributed notifications over the user's session bus: a post is the
// signal kInterface.Posted(name) on kPath; every process of the user on that
// bus may post and listen. Without a session bus nothing is posted or heard
// (the program works alone).

#include "platform/DistributedNotifications.h"

#include <QList>
#include <QObject>
#include <QPointer>

class DBusDistributedNotifications : public QObject, public DistributedNotifications {
    Q_OBJECT
public:
    explicit DBusDistributedNotifications(QObject *parent = nullptr);
    ~DBusDistributedNotifications() override;

    // Whether the session bus answered.
    bool isConnected() const { return m_connected; }

    void post(const QString &name) override;
    void observe(const QString &name, QObject *context, std::function<void()> handler) override;

private Q_SLOTS:
    void onPosted(const QString &name);

private:
    struct Observer {
        QString name;
        QPointer<QObject> context;
        std::function<void()> handler;
    };
    bool m_connected = false;
    bool m_listening = false;
    QList<Observer> m_observers;
};
