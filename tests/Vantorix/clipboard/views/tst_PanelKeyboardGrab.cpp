// The keys a panel's keyboard grab receives: those that are the program's own
// system-wide keys go to the hot keys' handler, as the grab keeps the keys
// themselves from firing; every other key stays with the panel.

#include "support/TestRunner.h"

#include "clipboard/views/PanelKeyboardGrab.h"
#include "hotkeys/HotkeyHandler.h"
#include "insertion/AppSettings.h"

#include "platform/Platform.h"
#include "platform/hotkeys/memory/MemoryHotkeyGrabber.h"

#include <QKeyEvent>
#include <QTest>

namespace {

// A key event as the X11 platform delivers it without a layout to ask:
// the event's own keysym (shifted with Shift).
QKeyEvent keyEvent(QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers modifiers, bool autoRepeat = false)
{
    const quint32 keysym = (key >= Qt::Key_A && key <= Qt::Key_Z && !(modifiers & Qt::ShiftModifier))
        ? quint32(key) + ('a' - 'A')
        : quint32(key);
    return QKeyEvent(type, key, modifiers, 0, keysym, 0, QString(), autoRepeat);
}

struct PanelKeysRig {
    platform::MemoryServices platform;
    MemoryHotkeyGrabber grabber{platform.clock()};
    AppSettings settings{platform.defaults()};
    HotkeyHandler handler{grabber, settings};
    int history = 0;
    int ai = 0;

    PanelKeysRig()
    {
        QObject::connect(&handler, &HotkeyHandler::hotkeyPressed, &handler, [this] { ++history; });
        QObject::connect(&handler, &HotkeyHandler::aiHotkeyPressed, &handler, [this] { ++ai; });
        handler.startListening();
    }
    bool hand(QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers modifiers, bool autoRepeat = false)
    {
        return PanelKeyboardGrab::handToHotKeys(grabber, keyEvent(type, key, modifiers, autoRepeat));
    }
};

constexpr Qt::KeyboardModifiers kSuperShift = Qt::MetaModifier | Qt::ShiftModifier;

} // namespace

class PanelKeyboardGrabTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void systemWideKeysGoToTheirHandler_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("history");
        QTest::addColumn<int>("ai");
        QTest::newRow("the history key") << int(Qt::Key_V) << int(kSuperShift) << 1 << 0;
        QTest::newRow("the Ask AI key") << int(Qt::Key_C) << int(kSuperShift) << 0 << 1;
        QTest::newRow("a typed capital") << int(Qt::Key_C) << int(Qt::ShiftModifier) << 0 << 0;
        QTest::newRow("without Shift") << int(Qt::Key_C) << int(Qt::MetaModifier) << 0 << 0;
        QTest::newRow("a modifier more") << int(Qt::Key_C) << int(kSuperShift | Qt::ControlModifier) << 0 << 0;
        QTest::newRow("another key") << int(Qt::Key_X) << int(kSuperShift) << 0 << 0;
    }

    void systemWideKeysGoToTheirHandler()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, history);
        QFETCH(int, ai);
        PanelKeysRig rig;
        const auto k = Qt::Key(key);
        const auto m = Qt::KeyboardModifiers(modifiers);
        const bool taken = history + ai > 0;
        QCOMPARE(rig.hand(QEvent::KeyPress, k, m), taken);
        QCOMPARE(rig.hand(QEvent::KeyRelease, k, m), taken);
        QCoreApplication::processEvents();
        QCOMPARE(rig.history, history);
        QCOMPARE(rig.ai, ai);
    }

    // Held, the key repeats under the grab: the handler hears one press, and
    // the next press after the release is a press again. A key whose press
    // went to the panel keeps its release there too.
    void aHeldKeyCountsOnce()
    {
        PanelKeysRig rig;
        QVERIFY(rig.hand(QEvent::KeyPress, Qt::Key_C, kSuperShift));
        QVERIFY(rig.hand(QEvent::KeyPress, Qt::Key_C, kSuperShift, true));
        QVERIFY(rig.hand(QEvent::KeyRelease, Qt::Key_C, Qt::MetaModifier));
        QVERIFY(!rig.hand(QEvent::KeyRelease, Qt::Key_C, kSuperShift));
        QVERIFY(rig.hand(QEvent::KeyPress, Qt::Key_C, kSuperShift));
        QCoreApplication::processEvents();
        QCOMPARE(rig.ai, 2);
    }

    // Keys the program does not hold (stopped listening), and a grab nobody
    // holds, leave every key with the panel.
    void nothingHandedOnWithoutTheKeysOrTheGrab()
    {
        PanelKeysRig rig;
        PanelKeyboardGrab grab;
        grab.setSystemKeys(&rig.grabber);
        QWidget panel;
        QVERIFY(!grab.routeSystemKey(&panel, keyEvent(QEvent::KeyPress, Qt::Key_C, kSuperShift)));
        rig.handler.stopListening();
        QVERIFY(!rig.hand(QEvent::KeyPress, Qt::Key_C, kSuperShift));
        QCoreApplication::processEvents();
        QCOMPARE(rig.ai, 0);
    }
};

VANTORIX_TEST(PanelKeyboardGrabTest)
#include "tst_PanelKeyboardGrab.moc"
