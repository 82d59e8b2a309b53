#pragma once
#include "platform/SessionEvents.h"

#include <QString>

// The session's announcements over D-Bus: logind's PrepareForSleep (system
// bus), the logind session's Lock, Unlock and its Active property, and the
// screen saver's ActiveChanged (session bus). A bus that is missing leaves its
// events out; the log says which.
class DBusSessionEvents : public SessionEvents {
    Q_OBJECT
public:
    explicit DBusSessionEvents(QObject *parent = nullptr);

    // Whether any bus answered.
    bool isListening() const { return m_listening; }

private Q_SLOTS:
    void onPrepareForSleep(bool sleeping);
    void onLock();
    void onUnlock();
    void onScreenSaverActiveChanged(bool active);
    void onSessionPropertiesChanged(const QString &interface, const QVariantMap &changed,
                                    const QStringList &invalidated);

private:
    bool m_listening = false;
    bool m_saverActive = false;
};
