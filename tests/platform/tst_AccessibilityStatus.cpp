// The desktop's accessibility switch on a private session bus: a launcher
// that owns org.a11y.Bus answers the switch, its change is followed, and a
// change announced by another client is checked with the launcher, which
// keeps its own answer.

#include "platform/linux/DBusAccessibilityStatus.h"

#include "support/TestRunner.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QSignalSpy>
#include <QTest>

namespace {

const QString kPath = QStringLiteral("/org/a11y/bus");

// The launcher's switch, as the accessibility bus launcher serves it.
class Launcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.a11y.Status")
    Q_PROPERTY(bool IsEnabled READ isEnabled)
public:
    bool isEnabled() const
    {
        ++reads;
        return enabled;
    }
    bool enabled = false;
    mutable int reads = 0;
};

QDBusMessage changedSignal(bool on)
{
    QDBusMessage signal = QDBusMessage::createSignal(kPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    signal << QStringLiteral("org.a11y.Status") << QVariantMap{{QStringLiteral("IsEnabled"), on}} << QStringList();
    return signal;
}

} // namespace

class AccessibilityStatusTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void followsTheLauncherOnly()
    {
        // It takes the launcher's name: only on a bus of its own.
        if (qgetenv("VANTORIX_SESSION_BUS") != "private" || !QDBusConnection::sessionBus().isConnected())
            QSKIP("needs a private session bus (the platform_accessibility_status entry has one)");
        QDBusConnection launcherBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("l"));
        const auto closeLauncher = qScopeGuard([] { QDBusConnection::disconnectFromBus(QStringLiteral("l")); });
        Launcher launcher;
        QVERIFY(launcherBus.registerObject(kPath, &launcher, QDBusConnection::ExportAllProperties));
        QVERIFY(launcherBus.registerService(QStringLiteral("org.a11y.Bus")));

        // Read at the start: the launcher says off.
        DBusAccessibilityStatus status;
        QSignalSpy changed(&status, &DBusAccessibilityStatus::changed);
        QTRY_VERIFY(!status.isOn());
        QCOMPARE(changed.size(), 1);

        // The launcher turns it on and says so.
        launcher.enabled = true;
        QVERIFY(launcherBus.send(changedSignal(true)));
        QTRY_VERIFY(status.isOn());
        QCOMPARE(changed.size(), 2);

        // Another client announces "off": the switch is read from the
        // launcher again, which still says on.
        QDBusConnection stranger = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("s"));
        const auto closeStranger = qScopeGuard([] { QDBusConnection::disconnectFromBus(QStringLiteral("s")); });
        const int readsBefore = launcher.reads;
        QVERIFY(stranger.send(changedSignal(false)));
        QTRY_VERIFY(launcher.reads > readsBefore);
        QTRY_COMPARE(changed.size(), 2);
        QVERIFY(status.isOn());
    }
};

VANTORIX_TEST(AccessibilityStatusTest)
#include "tst_AccessibilityStatus.moc"
