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

    // Each key press tells what it does to the text before the caret, by
    // kind only, with the modifiers held when it went down (the keyboard's
    // state when the event is read is later: the keys are up by then). Each
    // press is told once.
    void keysTellTheKindOfWhatTheyType()
    {
        VANTORIX_SKIP_UNLESS(kXInputNeeds);
        SystemClock clock;
        XInputEventMonitor monitor(clock);
        XTestKeySender keys;
        QVERIFY(monitor.isAvailable());
        QList<InputEvent::Typed> typed;
        QVERIFY(monitor.start([&](const InputEvent &e) {
            if (e.kind == InputEvent::Kind::KeyDown && !e.modifierKey)
                typed << e.typed;
        }));
        QVERIFY(keys.type(QStringLiteral("Ab. c,")));
        QVERIFY(keys.pressCombination({QStringLiteral("BackSpace")}));
        QVERIFY(keys.press(KeySender::Key::Return));
        QVERIFY(keys.press(KeySender::Key::Paste));
        QVERIFY(keys.pressCombination({QStringLiteral("Left")}));
        // The window manager's switches between windows change no text; Ctrl's
        // Tab is the window's own.
        QVERIFY(keys.pressCombination({QStringLiteral("Alt"), QStringLiteral("Tab")}));
        QVERIFY(keys.pressCombination({QStringLiteral("Alt"), QStringLiteral("Shift"), QStringLiteral("Tab")}));
        QVERIFY(keys.pressCombination({QStringLiteral("Ctrl"), QStringLiteral("Tab")}));
        using T = InputEvent::Typed;
        const QList<T> expected{T::Word,        T::Word,      T::SentenceEnd, T::Space,   T::Word,
                                T::Punctuation, T::Erase,     T::LineBreak,   T::Unknown, T::Unknown,
                                T::Unchanged,   T::Unchanged, T::Unknown};
        QTRY_COMPARE_WITH_TIMEOUT(typed.size(), expected.size(), 5000);
        QTest::qWait(200); // a press told twice would have come by now
        QCOMPARE(typed, expected);
        monitor.stop();
    }
};

VANTORIX_TEST(XInputEventMonitorTest)
#include "tst_XInputEventMonitor.moc"
