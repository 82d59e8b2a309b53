// The hover inspector's freeze key on an X server: F8 pressed through XTest
// (as a user's keyboard reaches every client) toggles the freeze through the
// XInput event source, and another key gives nothing at all.

#include "screencontext/HoverInspectorManager.h"

#include "platform/Clock.h"
#include "platform/desktop/linux/XInputEventMonitorSource.h"
#include "platform/desktop/memory/MemoryWindowSurfaces.h"

#include "support/DesktopNeeds.h"
#include "support/TestRunner.h"

#include "Vantorix/hotkeys/x11/XTestKeyboard.h"

#include <QTest>

namespace {
const testsupport::DesktopNeeds kFreezeNeeds{.display = true, .runBy = "the CTest entry under scripts/with-desktop"};
} // namespace

class FreezeKeyOnDesktopTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void f8TogglesOtherKeysGiveNothing()
    {
        VANTORIX_SKIP_UNLESS(kFreezeNeeds);
        SystemClock clock;
        QtScheduler scheduler;
        XInputEventMonitorSource source(clock, [] { return QList<quintptr>(); });
        QVERIFY(source.isAvailable());
        MemoryWindowSurfaces windows;
        HoverInspectorManager::Services s;
        s.windows = &windows;
        s.clock = &clock;
        s.scheduler = &scheduler;
        s.events = &source;
        HoverInspectorManager manager(s);
        int logged = 0;
        QObject::connect(&manager, &HoverInspectorManager::recentEventsChanged, &manager, [&] { ++logged; });
        xtest::Keyboard keyboard;
        QVERIFY(keyboard.isValid());

        manager.start();
        keyboard.tap(XK_a);
        keyboard.tap(XK_Return);
        QTest::qWait(300);
        QVERIFY(!manager.frozen());
        QCOMPARE(logged, 0);
        keyboard.tap(XK_F8);
        QTRY_VERIFY_WITH_TIMEOUT(manager.frozen(), 5000);
        keyboard.tap(XK_F8);
        QTRY_VERIFY_WITH_TIMEOUT(!manager.frozen(), 5000);
        QCOMPARE(logged, 0); // keys are never logged
        manager.stop();
        keyboard.tap(XK_F8);
        QTest::qWait(300);
        QVERIFY(!manager.frozen());
    }
};

VANTORIX_TEST(FreezeKeyOnDesktopTest)
#include "tst_FreezeKeyOnDesktop.moc"
