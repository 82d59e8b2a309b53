// The hover inspector's input on an X server: F8 pressed through XTest (as a
// user's keyboard reaches every client) toggles the freeze through the XInput
// event source while the application in front still gets the key, and
// another key gives nothing at all; clicks, drags, wheel steps and modifiers
// made through XTest reach the log.

#include "screencontext/HoverInspectorManager.h"

#include "platform/Clock.h"
#include "platform/desktop/linux/XInputEventMonitorSource.h"
#include "platform/desktop/memory/MemoryWindowSurfaces.h"

#include "support/DesktopNeeds.h"
#include "support/FieldHelperProcess.h"
#include "support/TestRunner.h"

#include "Vantorix/hotkeys/x11/XTestKeyboard.h"

#include <QTest>

namespace {
const testsupport::DesktopNeeds kFreezeNeeds{.display = true, .runBy = "the CTest entry under scripts/with-desktop"};

// An inspector over the XInput source of the test's display.
struct DesktopInspectorRig {
    SystemClock clock;
    QtScheduler scheduler;
    XInputEventMonitorSource source{clock, [] { return QList<quintptr>(); }};
    MemoryWindowSurfaces windows;
    std::unique_ptr<HoverInspectorManager> manager;
    DesktopInspectorRig()
    {
        HoverInspectorManager::Services s;
        s.windows = &windows;
        s.clock = &clock;
        s.scheduler = &scheduler;
        s.events = &source;
        manager = std::make_unique<HoverInspectorManager>(s);
    }
    QStringList log() const
    {
        QStringList lines;
        for (const RecentInputEvent &e : manager->recentEvents())
            lines.prepend(e.detail.isEmpty() ? e.kind : e.kind + QLatin1Char(' ') + e.detail);
        return lines;
    }
};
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

    // F8 reaches the application in front whether the inspector runs or not.
    void otherApplicationStillGetsF8()
    {
        VANTORIX_SKIP_UNLESS(kFreezeNeeds);
        testsupport::FieldHelperProcess helper;
        QVERIFY(helper.start());
        QCOMPARE(helper.command("activate"), QByteArray("ok"));
        xtest::Keyboard keyboard;
        QVERIFY(keyboard.isValid());
        DesktopInspectorRig rig;
        // Not running: the helper gets the key (once it has the focus), nothing toggles.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                keyboard.tap(XK_F8);
                return helper.f8Presses() > 0;
            }(),
            10000);
        QVERIFY(!rig.manager->frozen());
        const int before = helper.f8Presses();
        rig.manager->start();
        keyboard.tap(XK_F8);
        QTRY_VERIFY_WITH_TIMEOUT(rig.manager->frozen(), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(helper.f8Presses(), before + 1, 5000);
        rig.manager->stop();
        keyboard.tap(XK_F8);
        QTRY_COMPARE_WITH_TIMEOUT(helper.f8Presses(), before + 2, 5000);
        QVERIFY(rig.manager->frozen());
    }

    // A click, a drag, a middle click, two wheel steps and Shift, in order.
    void pointerAndModifiersAreLogged()
    {
        VANTORIX_SKIP_UNLESS(kFreezeNeeds);
        xtest::Keyboard keyboard;
        QVERIFY(keyboard.isValid());
        Display *d = keyboard.display();
        DesktopInspectorRig rig;
        rig.manager->start();
        const auto button = [d](unsigned number, bool down) {
            XTestFakeButtonEvent(d, number, down ? 1 : 0, CurrentTime);
            XSync(d, 0);
        };
        XTestFakeMotionEvent(d, -1, 100, 100, CurrentTime);
        XSync(d, 0);
        button(1, true);
        XTestFakeMotionEvent(d, -1, 140, 120, CurrentTime);
        XSync(d, 0);
        QTRY_VERIFY2_WITH_TIMEOUT(rig.log().contains(QStringLiteral("left-drag")),
                                  qPrintable(rig.log().join(QLatin1Char('|'))), 5000);
        button(1, false);
        button(2, true);
        button(2, false);
        button(5, true);
        button(5, false);
        button(6, true);
        button(6, false);
        QTRY_COMPARE_WITH_TIMEOUT(rig.log().size(), 7, 5000);
        QStringList expected = {"left-down",
                                "left-drag",
                                "left-up",
                                "btn2-down",
                                "btn2-up",
                                QStringLiteral("scroll Δx=+0.0 Δy=-1.0"),
                                QStringLiteral("scroll Δx=+1.0 Δy=+0.0")};
        QCOMPARE(rig.log(), expected);
        keyboard.press(XK_Shift_L);
        QTRY_COMPARE_WITH_TIMEOUT(rig.log().size(), 8, 5000);
        keyboard.release(XK_Shift_L);
        QTRY_COMPARE_WITH_TIMEOUT(rig.log().size(), 9, 5000);
        expected << QStringLiteral("flags Shift") << QStringLiteral("flags none");
        QCOMPARE(rig.log(), expected);
        rig.manager->stop();
    }
};

VANTORIX_TEST(FreezeKeyOnDesktopTest)
#include "tst_FreezeKeyOnDesktop.moc"
