// Desktop notifications over a private session bus, with a stand-in of the
// desktop's notification server registered by the test: what Notify carries,
// which clicks and actions come back (from that server only), and no server
// at all. Runs under the
// ctest entry platform_notifications (dbus-run-session).

#include "support/TestRunner.h"

#include "platform/linux/FreedesktopNotificationCenter.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QObject>
#include <QTest>

namespace {

class FakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Shown {
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
    };
    QList<Shown> shown;

public Q_SLOTS:
    uint Notify(const QString &, uint, const QString &, const QString &summary, const QString &body,
                const QStringList &actions, const QVariantMap &hints, int)
    {
        shown << Shown{summary, body, actions, hints};
        return uint(shown.size()) + 40;
    }
    QString GetServerInformation() { return QStringLiteral("stand-in"); }
    QStringList GetCapabilities()
    {
        ++capabilityQuestions;
        return capabilities;
    }

public:
    QStringList capabilities{QStringLiteral("body"), QStringLiteral("body-markup"), QStringLiteral("actions")};
    int capabilityQuestions = 0;

Q_SIGNALS:
    void ActionInvoked(uint id, const QString &actionKey);
    void NotificationClosed(uint id, uint reason);
};

const QString kName = QStringLiteral("org.freedesktop.Notifications");

} // namespace

class FreedesktopNotificationCenterTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void noServer()
    {
        if (qEnvironmentVariable("VANTORIX_NOTIFICATION_BUS") != QLatin1String("private"))
            QSKIP("runs under the platform_notifications ctest entry only");
        FreedesktopNotificationCenter center(QDBusConnection::sessionBus());
        std::optional<UserNotificationCenter::Authorization> status;
        center.authorizationStatus([&](UserNotificationCenter::Authorization s) { status = s; });
        QTRY_VERIFY(status.has_value());
        QCOMPARE(*status, UserNotificationCenter::Authorization::NotDetermined);
        std::optional<bool> granted;
        center.requestAuthorization([&](bool g, std::optional<QString> error) {
            granted = g;
            QVERIFY(error.has_value());
        });
        QTRY_VERIFY(granted.has_value());
        QVERIFY(!*granted);
        std::optional<std::optional<QString>> added;
        center.add({QStringLiteral("x"), QStringLiteral("t"), std::nullopt, QString(), {}, true},
                   [&](std::optional<QString> error) { added = error; });
        QTRY_VERIFY(added.has_value());
        QVERIFY(added->has_value());
    }

    void notifyAndActions()
    {
        if (qEnvironmentVariable("VANTORIX_NOTIFICATION_BUS") != QLatin1String("private"))
            QSKIP("runs under the platform_notifications ctest entry only");
        QDBusConnection bus = QDBusConnection::sessionBus();
        FakeNotificationServer server;
        QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &server,
                                   QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
        QVERIFY(bus.registerService(kName));

        FreedesktopNotificationCenter center(bus);
        std::optional<UserNotificationCenter::Authorization> status;
        center.authorizationStatus([&](UserNotificationCenter::Authorization s) { status = s; });
        QTRY_VERIFY(status.has_value());
        QCOMPARE(*status, UserNotificationCenter::Authorization::Authorized);

        NotificationAction reply{QStringLiteral("VX_TEXT"), QStringLiteral("Reply"), false, true};
        center.setCategories({{QStringLiteral("VX_HITL_APPROVE_REJECT"),
                               {{QStringLiteral("VX_APPROVE"), QStringLiteral("Approve")},
                                {QStringLiteral("VX_REJECT"), QStringLiteral("Reject"), true}}},
                              {QStringLiteral("VX_HITL_TEXT"), {reply}}});
        QList<NotificationResponse> responses;
        center.setResponseHandler([&](const NotificationResponse &r) { responses << r; });

        NotificationRequest approval{QStringLiteral("a"),
                                     QStringLiteral("Deploy?"),
                                     QStringLiteral("to <b>production</b> & staging"),
                                     QStringLiteral("VX_HITL_APPROVE_REJECT"),
                                     {{"token", "tok"}},
                                     true};
        NotificationRequest text{QStringLiteral("b"), QStringLiteral("Reply?"),
                                 std::nullopt,        QStringLiteral("VX_HITL_TEXT"),
                                 {{"token", "t2"}},   false};
        int done = 0;
        center.add(approval, [&](std::optional<QString> error) { done += error ? 100 : 1; });
        center.add(text, [&](std::optional<QString> error) { done += error ? 100 : 1; });
        QTRY_COMPARE(done, 2);
        QCOMPARE(server.shown.size(), 2);
        QCOMPARE(server.shown.at(0).summary, QStringLiteral("Deploy?"));
        // The server reads markup: the service's text stays text.
        QCOMPARE(server.shown.at(0).body, QStringLiteral("to &lt;b&gt;production&lt;/b&gt; &amp; staging"));
        QCOMPARE(server.shown.at(0).hints.value("sound-name").toString(), QStringLiteral("message-new-instant"));
        QCOMPARE(server.capabilityQuestions, 1);
        QCOMPARE(server.shown.at(0).actions,
                 (QStringList{"default", "", "VX_APPROVE", "Approve", "VX_REJECT", "Reject"}));
        // A reply field has no counterpart: only the click remains.
        QCOMPARE(server.shown.at(1).actions, (QStringList{"default", ""}));
        QVERIFY(server.shown.at(1).hints.value("suppress-sound").toBool());

        // Another client of the bus sends the server's signals first: neither
        // is acted on (the ping makes the bus route them before the server's).
        QDBusConnection stranger = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("s"));
        const auto closeStranger = qScopeGuard([] { QDBusConnection::disconnectFromBus(QStringLiteral("s")); });
        auto strangerSends = [&stranger](const QString &member, const QVariantList &arguments) {
            QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"), kName,
                                                             member);
            signal.setArguments(arguments);
            return stranger.send(signal);
        };
        QVERIFY(strangerSends(QStringLiteral("NotificationClosed"), {uint(41), uint(2)}));
        QVERIFY(strangerSends(QStringLiteral("ActionInvoked"), {uint(41), QStringLiteral("VX_REJECT")}));
        QVERIFY(stranger.interface()->isServiceRegistered(kName).value());
        Q_EMIT server.ActionInvoked(41, QStringLiteral("VX_APPROVE"));
        Q_EMIT server.ActionInvoked(7, QStringLiteral("default")); // another program's
        Q_EMIT server.NotificationClosed(42, 2);
        Q_EMIT server.ActionInvoked(42, QStringLiteral("default")); // closed before
        Q_EMIT server.ActionInvoked(41, QStringLiteral("default"));
        QTRY_COMPARE(responses.size(), 2);
        QTest::qWait(100);
        QCOMPARE(responses.size(), 2);
        QCOMPARE(responses.at(0).actionIdentifier, QStringLiteral("VX_APPROVE"));
        QCOMPARE(responses.at(0).userInfo.value("token").toString(), QStringLiteral("tok"));
        QCOMPARE(responses.at(1).actionIdentifier, NotificationResponse::defaultAction);
        bus.unregisterService(kName);
        bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
    }

    // A server without markup gets the body as it is.
    void plainBodyWithoutMarkup()
    {
        if (qEnvironmentVariable("VANTORIX_NOTIFICATION_BUS") != QLatin1String("private"))
            QSKIP("runs under the platform_notifications ctest entry only");
        QDBusConnection bus = QDBusConnection::sessionBus();
        FakeNotificationServer server;
        server.capabilities = {QStringLiteral("body")};
        QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &server,
                                   QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
        QVERIFY(bus.registerService(kName));
        FreedesktopNotificationCenter center(bus);
        bool added = false;
        center.add({QStringLiteral("a"), QStringLiteral("Vantorix"), QStringLiteral("a < b & c"), QString(), {}, true},
                   [&](std::optional<QString> error) { added = !error; });
        QTRY_VERIFY(added);
        QCOMPARE(server.shown.first().body, QStringLiteral("a < b & c"));
        bus.unregisterService(kName);
        bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
    }

    // A title and a body of megabytes from the service: the server is sent
    // what a notification shows, cut with "…", escaped after the cut.
    void longTextsAreBounded()
    {
        if (qEnvironmentVariable("VANTORIX_NOTIFICATION_BUS") != QLatin1String("private"))
            QSKIP("runs under the platform_notifications ctest entry only");
        QDBusConnection bus = QDBusConnection::sessionBus();
        FakeNotificationServer server;
        QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &server,
                                   QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
        QVERIFY(bus.registerService(kName));
        FreedesktopNotificationCenter center(bus);
        bool added = false;
        const QString huge = QString(5'000'000, QLatin1Char('<'));
        center.add({QStringLiteral("a"), huge, huge, QString(), {}, true},
                   [&](std::optional<QString> error) { added = !error; });
        QTRY_VERIFY(added);
        const QString title = server.shown.first().summary, body = server.shown.first().body;
        QVERIFY(title.size() <= 500);
        QVERIFY(title.endsWith(QChar(0x2026)));
        QVERIFY(body.size() <= 2000 * 4); // each "<" sent as "&lt;"
        QVERIFY(body.startsWith(QStringLiteral("&lt;&lt;")));
        QVERIFY(body.endsWith(QChar(0x2026)));
        bus.unregisterService(kName);
        bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
    }
};

VANTORIX_TEST(FreedesktopNotificationCenterTest)
#include "tst_FreedesktopNotificationCenter.moc"
