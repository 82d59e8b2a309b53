#include "platform/desktop/linux/DesktopSessionProbe.h"

#include "platform/desktop/linux/LinuxFrontmostApplication.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QSemaphore>
#include <QThreadPool>

#include <utility>

namespace desktopsessionprobe {

std::optional<QString> missingDisplay()
{
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty())
        return QStringLiteral("Vantorix needs a desktop session: no display is set (DISPLAY). "
                              "Run it in your desktop session, or use --sign-in or --take without one.");
    // The probe's connection is kept: the frontmost-application reader
    // takes it over, so the launch opens no second one.
    if (LinuxFrontmostApplication::connectAhead())
        return std::nullopt;
    return QStringLiteral("Vantorix needs a desktop session: the display %1 does not answer.")
        .arg(QString::fromLocal8Bit(display));
}

std::optional<QString> missingSessionBus()
{
    // Qt's own connection to the session bus, which the program's layers use
    // right after (the keyring, the permissions, the notifications): asking
    // through it costs the launch no second connection.
    if (QDBusConnection::sessionBus().isConnected())
        return std::nullopt;
    return QStringLiteral("Vantorix needs a desktop session: no D-Bus session bus answers "
                          "(DBUS_SESSION_BUS_ADDRESS), and the sign-in is kept in the keyring there. "
                          "Run it in your desktop session, or with --headless.");
}

std::optional<QString> missingKeyringBus()
{
    if (QDBusConnection::sessionBus().isConnected())
        return std::nullopt;
    return QStringLiteral("Signing in needs the desktop's keyring, which is reached over a D-Bus session bus, and "
                          "none answers (DBUS_SESSION_BUS_ADDRESS): run Vantorix in your desktop session or inside "
                          "dbus-run-session, or add --headless to keep the sign-in for this run only.");
}

SessionBusAhead::SessionBusAhead(bool wanted)
{
    // Qt makes its default connection once, under a lock of its own: the
    // main thread asking meanwhile waits for this one instead of connecting.
    // Made off the main thread, the connection dispatches messages from the
    // start instead of holding them until the event loop runs; they reach
    // the main thread's objects as posted events all the same, so not before
    // the event loop. On the global pool: its thread is free again when the
    // launch reads the keyring there, which then starts no thread of its own.
    if (!wanted)
        return;
    m_made = std::make_shared<QSemaphore>();
    QThreadPool::globalInstance()->start([made = m_made] {
        QDBusConnection::sessionBus();
        made->release();
    });
}

SessionBusAhead::~SessionBusAhead()
{
    finish();
}

void SessionBusAhead::finish()
{
    if (m_made)
        std::exchange(m_made, nullptr)->acquire();
}

} // namespace desktopsessionprobe
