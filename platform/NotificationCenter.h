#pragma once
// Named notices with a typed payload, delivered on the main thread. A notice
// is a notifications::Name<Payload> declared in its owner's header
// (platform/NotificationName.h); posting and observing go through it.
// post() from the main thread delivers at once; from any other thread it is
// queued to the main thread. postAsync() always queues.

#include "platform/NotificationName.h"

#include <QObject>
#include <QString>
#include <any>
#include <functional>
#include <type_traits>

struct Notification {
    QString name;
    QObject *object = nullptr;
    // A typed notice's payload (its Name's Payload), empty for one without.
    std::any payload;
};

class NotificationCenter : public QObject {
    Q_OBJECT
public:
    explicit NotificationCenter(QObject *parent = nullptr);

    void post(const notifications::Name<> &name, QObject *object = nullptr)
    {
        deliver(Notification{name.text, object, {}}, false);
    }
    void postAsync(const notifications::Name<> &name, QObject *object = nullptr)
    {
        deliver(Notification{name.text, object, {}}, true);
    }
    template<class Payload>
    void post(const notifications::Name<Payload> &name, std::type_identity_t<Payload> payload,
              QObject *object = nullptr)
    {
        deliver(Notification{name.text, object, std::any(std::move(payload))}, false);
    }
    template<class Payload>
    void postAsync(const notifications::Name<Payload> &name, std::type_identity_t<Payload> payload,
                   QObject *object = nullptr)
    {
        deliver(Notification{name.text, object, std::any(std::move(payload))}, true);
    }

    // Calls handler on the main thread for each notice of that name until
    // context is destroyed or the connection is disconnected.
    QMetaObject::Connection observe(const notifications::Name<> &name, QObject *context, std::function<void()> handler)
    {
        return observeText(name.text, context, [handler = std::move(handler)](const Notification &) { handler(); });
    }
    template<class Payload>
    QMetaObject::Connection observe(const notifications::Name<Payload> &name, QObject *context,
                                    std::type_identity_t<std::function<void(const Payload &)>> handler)
    {
        return observeText(name.text, context, [handler = std::move(handler)](const Notification &n) {
            if (const Payload *payload = std::any_cast<Payload>(&n.payload))
                handler(*payload);
        });
    }

Q_SIGNALS:
    void posted(const Notification &notification);

private:
    void deliver(Notification notification, bool queued);
    QMetaObject::Connection observeText(const QString &name, QObject *context,
                                        std::function<void(const Notification &)> handler);
};
