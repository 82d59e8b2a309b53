#include "support/DesktopNeeds.h"
#include "support/TestRunner.h"

#include "platform/desktop/linux/XInputEventMonitor.h"
#include "platform/Clock.h"
#include "platform/desktop/linux/XTestKeySender.h"

#include <QTest>

namespace {
const testsupport::DesktopNeeds kXInputNeeds{.display = true, .runBy = "the platform_desktop_x11 entry (Xvfb)"};
} // namespace

class XInputEventMonitorTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void withoutDisplayNotAvailable()
    {
        SystemClock clock;
        XInputEventMonitor monitor(clock, QByteArrayLiteral(":987"));
        QVERIFY(!monitor.isAvailable());
        QVERIFY(!monitor.start([](const InputEvent &) {}));
        XTestKeySender keys(QByteArrayLiteral(":987"));
        QVERIFY(!keys.isAvailable());
        QVERIFY(!keys.press(KeySender::Key::Return));
    }

    // Keys that a program sends through XTest are seen, and marked synthetic.
    void xtestKeysAreSynthetic()
    {
        VANTORIX_SKIP_UNLESS(kXInputNeeds);
        SystemClock clock;
        XInputEventMonitor monitor(clock);
        XTestKeySender keys;
        QVERIFY(monitor.isAvailable());
        QVERIFY(keys.isAvailable());
        QList<InputEvent> events;
        QVERIFY(monitor.start([&](const InputEvent &e) { events << e; }));
        QVERIFY(keys.press(KeySender::Key::Return));
        QTRY_VERIFY_WITH_TIMEOUT(!events.isEmpty(), 5000);
        QCOMPARE(events.first().kind, InputEvent::Kind::KeyDown);
        QCOMPARE(events.first().key, InputEvent::Key::Return);
        QVERIFY(events.first().synthetic);
        QVERIFY(!events.first().modified);
        monitor.stop();
        events.clear();
        QVERIFY(keys.press(KeySender::Key::Return));
        QTest::qWait(200);
        QVERIFY(events.isEmpty());
    }
};

VANTORIX_TEST(XInputEventMonitorTest)
#include "tst_XInputEventMonitor.moc"
