// The X11 key grabber under Xvfb, with keys pressed through XTest.

#include "support/StandInDictation.h"

#include "../HotkeyRig.h"

#include "hotkeys/HotkeyManager.h"
#include "app/HotkeyWiring.h"

#include "platform/KeyTable.h"
#include "platform/SyntheticKeyLedger.h"
#include "platform/hotkeys/linux/LinuxHotkeyGrabber.h"

#include "support/TestRunner.h"

#include <QSignalSpy>

// Xlib's macros last: they clash with names in Qt's headers.
#include "XTestKeyboard.h"

namespace {

// What the grabber reported, in order.
struct Seen {
    QList<HotKeyEvent> hotKeys;
    QList<quint64> flags;
    QList<quint32> keyDowns;
    int repeats = 0;
};

} // namespace

class LinuxHotkeyGrabberTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void grabsFlagsAndKeys()
    {
        xtest::Keyboard keys;
        if (!keys.isValid())
            QSKIP("no X display with XTest (run under xvfb-run)");
        SystemClock clock;
        LinuxHotkeyGrabber grabber(clock, {});
        QVERIFY(grabber.isValid());
        QVERIFY(grabber.detectableAutoRepeat());
        QVERIFY(grabber.functionKeyGrabbed());
        Seen seen;
        HotkeyGrabber::Ref ref = 0;
        grabber.installHandler(
            {HotKeyEventKind::Pressed, HotKeyEventKind::Released},
            [&](const HotKeyEvent &e) {
                seen.hotKeys << e;
                return 0;
            },
            &ref);
        grabber.addFlagsChangedMonitor([&](const FlagsChangedEvent &e) { seen.flags << e.flags; });
        grabber.addKeyDownMonitor([&](const KeyDownEvent &e) {
            if (e.isRepeat)
                ++seen.repeats;
            else
                seen.keyDowns << e.keysym;
        });
        QCOMPARE(grabber.registerHotKey('d', keymods::super | keymods::shift, {fourCharCode("VXHK"), 1}, &ref), 0);
        QCOMPARE(grabber.registerHotKey('d', keymods::super | keymods::shift, {fourCharCode("VXHK"), 2}, &ref),
                 HotkeyGrabber::kHotKeyExists);

        // Super+Shift+D held for two seconds: one press, auto-repeat or not.
        keys.press(XK_Super_L);
        keys.press(XK_Shift_L);
        QTRY_COMPARE(seen.flags.value(seen.flags.size() - 1), keyflags::command | keyflags::shift);
        QCOMPARE(grabber.combinedStateFlags(), keyflags::command | keyflags::shift);
        QCOMPARE(grabber.hardwareStateFlags(), quint64(0)); // XTest is no physical keyboard
        keys.press(XK_d);
        QTRY_COMPARE(seen.hotKeys.size(), 1);
        QTest::qWait(2000);
        keys.release(XK_d);
        QTRY_COMPARE(seen.hotKeys.size(), 2);
        QTest::qWait(100);
        QCOMPARE(seen.hotKeys.size(), 2);
        QVERIFY(seen.repeats > 0); // the server repeated the held key, as presses only
        QCOMPARE(seen.hotKeys.at(0).kind, HotKeyEventKind::Pressed);
        QCOMPARE(seen.hotKeys.at(1).kind, HotKeyEventKind::Released);
        QCOMPARE(seen.hotKeys.at(0).id, (HotKeyID{fourCharCode("VXHK"), 1}));
        QVERIFY(seen.hotKeys.at(1).timestamp >= seen.hotKeys.at(0).timestamp + 1.9);
        keys.release(XK_Shift_L);
        keys.release(XK_Super_L);
        QTRY_COMPARE(seen.flags.value(seen.flags.size() - 1), quint64(0));

        // The fn key's stand-in counts only as fn, also while another key is down.
        seen.flags.clear();
        keys.press(XK_Control_R);
        QTRY_COMPARE(seen.flags.value(0), keyflags::function);
        // Right Ctrl is a Control key of the layout: its Control is not counted.
        QCOMPARE(grabber.combinedStateFlags(), keyflags::function);
        keys.press(XK_Control_L);
        QTRY_COMPARE(grabber.combinedStateFlags(), keyflags::function | keyflags::control);
        keys.release(XK_Control_L);
        QTRY_COMPARE(seen.flags.value(seen.flags.size() - 1), keyflags::function);
        keys.press(XK_Shift_L); // arrives as an event of our grab
        QTRY_COMPARE(seen.flags.value(seen.flags.size() - 1), keyflags::function | keyflags::shift);
        keys.tap(XK_Escape);
        QTRY_COMPARE(seen.keyDowns, (QList<quint32>{'d', keytable::kEscape}));
        keys.release(XK_Control_R);
        keys.release(XK_Shift_L);
        QTRY_COMPARE(seen.flags.value(seen.flags.size() - 1), quint64(0));

        // Keys of our own sender are not seen; the same key from anyone else is.
        const unsigned escape = keys.keycode(XK_Escape);
        synthetickeys::notePosted(escape, true);
        synthetickeys::notePosted(escape, false);
        keys.tap(XK_Escape);
        QTRY_COMPARE(synthetickeys::pendingCount(), 0);
        keys.tap(XK_Escape);
        QTRY_COMPARE(seen.keyDowns.size(), 3);
        QTest::qWait(100);
        QCOMPARE(seen.keyDowns.size(), 3);

        QSignalSpy spaces(&grabber, &HotkeyGrabber::activeSpaceChanged);
        keys.switchDesktop(1);
        QTRY_COMPARE(spaces.count(), 1);
    }

    // A modifier of our own paste key (Ctrl of Ctrl+V), then the same
    // modifier from another client (an automation tool) soon after: the
    // other client's press and release are both seen, and the modifier is up
    // again (the dictation key's next hold starts a take).
    void anotherClientsModifierAfterOurOwn()
    {
        xtest::Keyboard keys;
        if (!keys.isValid())
            QSKIP("no X display with XTest (run under xvfb-run)");
        SystemClock clock;
        LinuxHotkeyGrabber grabber(clock, {});
        QVERIFY(grabber.isValid());
        QList<quint64> flags;
        grabber.addFlagsChangedMonitor([&](const FlagsChangedEvent &e) { flags << e.flags; });
        QList<quint32> keyDowns;
        grabber.addKeyDownMonitor([&](const KeyDownEvent &e) { keyDowns << e.keysym; });
        const unsigned control = keys.keycode(XK_Control_L);
        const unsigned v = keys.keycode(XK_v);
        synthetickeys::notePosted(control, true);
        synthetickeys::notePosted(v, true);
        synthetickeys::notePosted(v, false);
        synthetickeys::notePosted(control, false);
        keys.press(XK_Control_L);
        keys.tap(XK_v);
        keys.release(XK_Control_L);
        // Our keys are seen as ours (no flags change for them), and the
        // ledger keeps nothing of them: another client's Escape after them
        // shows they were all handled, well within the ledger's memory.
        keys.tap(XK_Escape);
        QTRY_COMPARE(keyDowns, QList<quint32>{keytable::kEscape});
        QVERIFY(flags.isEmpty());
        QCOMPARE(synthetickeys::pendingCount(), 0);
        keys.press(XK_Control_L);
        QTRY_COMPARE(flags.value(flags.size() - 1), keyflags::control);
        keys.release(XK_Control_L);
        QTRY_COMPARE(flags.value(flags.size() - 1), quint64(0));
        QCOMPARE(grabber.combinedStateFlags(), quint64(0));
    }

    // The dictation key held while the program starts: its press reached
    // nobody, yet its release is reported.
    void keyHeldBeforeTheGrabberStarts()
    {
        xtest::Keyboard keys;
        if (!keys.isValid())
            QSKIP("no X display with XTest (run under xvfb-run)");
        keys.press(XK_Control_R);
        SystemClock clock;
        LinuxHotkeyGrabber grabber(clock, {});
        QVERIFY(grabber.isValid());
        QList<quint64> flags;
        grabber.addFlagsChangedMonitor([&](const FlagsChangedEvent &e) { flags << e.flags; });
        QCOMPARE(grabber.combinedStateFlags(), keyflags::function);
        keys.release(XK_Control_R);
        QTRY_COMPARE(flags, QList<quint64>{0});
        QCOMPARE(grabber.combinedStateFlags(), quint64(0));
    }

    void combinationHeldElsewhereIsRefused()
    {
        xtest::Keyboard other;
        if (!other.isValid())
            QSKIP("no X display with XTest (run under xvfb-run)");
        other.grab(XK_c, xtest::kSuperMask | xtest::kShiftMask);
        SystemClock clock;
        LinuxHotkeyGrabber grabber(clock, {});
        HotkeyGrabber::Ref ref = 0;
        // The default error handler of Xlib would have ended the process here.
        QCOMPARE(grabber.registerHotKey('c', keymods::super | keymods::shift, {fourCharCode("VXHK"), 2}, &ref),
                 HotkeyGrabber::kHotKeyExists);
        QCOMPARE(grabber.registerHotKey('c', keymods::control | keymods::alt, {fourCharCode("VXHK"), 2}, &ref), 0);
        // A keysym the layout has no key for (È on a US keyboard).
        QCOMPARE(grabber.registerHotKey(0xc8, keymods::super | keymods::shift, {fourCharCode("VXHK"), 3}, &ref),
                 HotkeyGrabber::kHotKeyInvalid);
    }
};
VANTORIX_TEST(LinuxHotkeyGrabberTest)

#include "tst_LinuxHotkeyGrabber.moc"
