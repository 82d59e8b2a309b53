#include "support/DesktopNeeds.h"
#include "support/FieldHelperProcess.h"
#include "support/OpenSockets.h"
#include "support/TestRunner.h"

#include "platform/desktop/linux/AtspiFocusEvents.h"

#include <QDBusConnection>
#include <QSignalSpy>
#include <QTest>

namespace {
const testsupport::DesktopNeeds kFocusEventNeeds{
    .display = true, .sessionBus = true, .xcb = true, .runBy = "the platform_desktop_focus_events entry"};
} // namespace

class FocusEventsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The X connection is opened off the GUI thread; a watcher gone before
    // that search ends leaves it closed, not open for the rest of the run.
    // First, before any bus connection of another watcher is closed, which
    // happens later and would change the count.
    void watcherGoneEarlyLeavesNoConnection()
    {
        VANTORIX_SKIP_UNLESS(kFocusEventNeeds);
        if (qEnvironmentVariableIsEmpty("VANTORIX_FOCUS_EVENTS_DESKTOP"))
            QSKIP("needs a window manager and an accessibility bus; the platform_desktop_focus_events entry runs this");
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        const int before = testsupport::openSockets();
        {
            AtspiFocusEvents events;
        }
        QCOMPARE(testsupport::openSockets(), before);
    }

    // On a desktop with a window manager and an accessibility bus, a new
    // active window, a window brought back and a focus moved inside a window
    // are announced, and nothing is announced at rest.
    void announcesFocusChangesOnly()
    {
        VANTORIX_SKIP_UNLESS(kFocusEventNeeds);
        if (qEnvironmentVariableIsEmpty("VANTORIX_FOCUS_EVENTS_DESKTOP"))
            QSKIP("needs a window manager and an accessibility bus; the platform_desktop_focus_events entry runs this");
        AtspiFocusEvents events;
        // A reader that asks right after the construction learns of the
        // availability then, or once it comes, from the signal.
        const bool availableAtOnce = events.isAvailable();
        QSignalSpy availability(&events, &FocusEvents::availabilityChanged);
        QTRY_VERIFY_WITH_TIMEOUT(events.isAvailable(), testsupport::kSettleMs);
        if (availableAtOnce) {
            QVERIFY(availability.isEmpty());
        } else {
            QCOMPARE(availability.size(), 1);
            QCOMPARE(availability.first().first().toBool(), true);
        }
        QSignalSpy changes(&events, &FocusEvents::changed);

        testsupport::FieldHelperProcess first;
        QVERIFY(first.start());
        QTRY_VERIFY_WITH_TIMEOUT(!changes.isEmpty(), testsupport::kSettleMs);

        // The announcements of the start are over once a second passes
        // without one; then a quiet desktop announces nothing.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                changes.clear();
                QTest::qWait(1000);
                return changes.isEmpty();
            }(),
            testsupport::kSettleMs);

        QCOMPARE(first.command("focus password"), QByteArray("ok"));
        QTRY_VERIFY_WITH_TIMEOUT(!changes.isEmpty(), testsupport::kSettleMs);

        testsupport::FieldHelperProcess second;
        QVERIFY(second.start(QStringLiteral("secondhelper")));
        changes.clear();
        QCOMPARE(first.command("activate"), QByteArray("ok"));
        QTRY_VERIFY_WITH_TIMEOUT(!changes.isEmpty(), testsupport::kSettleMs);
    }
};

VANTORIX_TEST(FocusEventsTest)
#include "tst_FocusEvents.moc"
