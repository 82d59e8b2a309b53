#pragma once
// Named notifications between this program and its sibling applications of
// the same user ("marrowfen.vantorix.clipboardActivityChanged" …): a name and
// nothing else, posted to every process of the user that listens, delivered
// on the main thread.
//
// Implementations: memory/MemoryDistributedNotifications (tests post and read
// what was posted) and linux/DBusDistributedNotifications (a signal on the
// user's session bus: path kPath, interface kInterface, member "Posted", one
// string argument, the name).

#include <QObject>
#include <QString>
#include <functional>

class DistributedNotifications {
public:
    static constexpr const char *kPath = "/marrowfen/DistributedNotifications";
    static constexpr const char *kInterface = "marrowfen.DistributedNotifications";
    static constexpr const char *kMember = "Posted";

    virtual ~DistributedNotifications() = default;
    // Posts the name at once; nothing is reported when nobody listens.
    virtual void post(const QString &name) = 0;
    // Calls handler on the main thread for each notification of that name,
    // from any sender, until context is destroyed.
    virtual void observe(const QString &name, QObject *context, std::function<void()> handler) = 0;
};

// Without the desktop's session: no sibling is told and none is heard.
class NoDistributedNotifications : public DistributedNotifications {
public:
    void post(const QString &) override {}
    void observe(const QString &, QObject *, std::function<void()>) override {}
};
