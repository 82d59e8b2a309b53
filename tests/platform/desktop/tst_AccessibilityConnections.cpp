// Which connection the accessibility reader reaches another application over.
// A GTK application offers a private connection of its own; libatspi ties
// such a connection to the GUI thread's GLib context, while the reader makes
// its calls on its worker, so two threads would dispatch it and could wait
// for each other for ever (the program's GUI thread stopped under load with a
// worker inside a call to such an application). The reader keeps to the
// shared accessibility bus.

#include "support/DesktopNeeds.h"
#include "support/TestRunner.h"

#include "platform/desktop/AccessibleTree.h"
#include "platform/desktop/linux/LinuxAccessibility.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <thread>

#undef signals // GLib headers use the word
#include <atspi/atspi.h>

namespace {

const testsupport::DesktopNeeds kConnectionNeeds{
    .display = true, .sessionBus = true, .xcb = true, .runBy = "the platform_desktop_accessibility_connections entry"};

struct Reached {
    bool found = false;
    bool sharedBus = false;
    int children = -1;
};

// On the reader's worker: the application of process `pid` on the desktop,
// asked for its children (a call to it), and the connection it is reached by.
Reached reachApplication(LinuxAccessibility &accessibility, qint64 pid)
{
    Reached out;
    std::atomic<bool> done{false};
    std::thread caller([&] {
        accessibility.readTree([&](AccessibleTree &) {
            AtspiAccessible *desktop = atspi_get_desktop(0);
            if (!desktop)
                return;
            const gint count = atspi_accessible_get_child_count(desktop, nullptr);
            for (gint i = 0; i < count && !out.found; ++i) {
                AtspiAccessible *app = atspi_accessible_get_child_at_index(desktop, i, nullptr);
                if (!app)
                    continue;
                if (qint64(atspi_accessible_get_process_id(app, nullptr)) == pid) {
                    out.found = true;
                    out.children = atspi_accessible_get_child_count(app, nullptr);
                    const AtspiObject *object = ATSPI_OBJECT(app);
                    out.sharedBus = object->app && object->app->bus == atspi_get_a11y_bus();
                }
                g_object_unref(app);
            }
            g_object_unref(desktop);
        });
        done.store(true);
    });
    // The GUI thread keeps turning meanwhile, as the program's does.
    [[maybe_unused]] const bool ended = QTest::qWaitFor([&] { return done.load(); }, 20000);
    caller.join();
    return out;
}

} // namespace

class AccessibilityConnectionsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void applicationsAreReachedOverTheSharedBus()
    {
        VANTORIX_SKIP_UNLESS(kConnectionNeeds);
        if (qEnvironmentVariableIsEmpty("VANTORIX_ACCESSIBILITY_CONNECTIONS_DESKTOP"))
            QSKIP("needs an accessibility bus; the platform_desktop_accessibility_connections entry runs this");
        if (QProcess::execute(QStringLiteral("/usr/bin/python3"),
                              {QStringLiteral("-c"), QStringLiteral("import gi; gi.require_version('Gtk', '3.0')")})
            != 0)
            QSKIP("needs GTK 3 for Python (python3-gi, gir1.2-gtk-3.0)");

        QProcess gtk;
        gtk.start(QStringLiteral("/usr/bin/python3"),
                  {qEnvironmentVariable("VANTORIX_SOURCE_DIR")
                       + QStringLiteral("/tests/Vantorix/voicecommands/desktop/exported_menus_helper.py"),
                   QStringLiteral("gtk")});
        QVERIFY(gtk.waitForStarted(5000));
        QByteArray ready;
        QVERIFY(QTest::qWaitFor(
            [&] {
                ready += gtk.readAllStandardOutput();
                return ready.contains('\n');
            },
            20000));
        QVERIFY2(ready.startsWith("ready "), ready.constData());
        const qint64 pid = ready.mid(6).trimmed().toLongLong();

        LinuxAccessibility accessibility;
        QVERIFY(accessibility.waitForProbe(10000));
        QVERIFY(accessibility.isTrusted());

        // The GUI thread's timer keeps firing while the worker calls.
        int ticks = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
        tick.start(20);

        // The first call makes libatspi ask the application for a connection
        // of its own; the answer is handled on the worker between the calls.
        Reached first;
        QVERIFY(QTest::qWaitFor([&] { return (first = reachApplication(accessibility, pid)).found; }, 20000));
        QTest::qWait(500);
        for (int round = 0; round < 5; ++round) {
            const Reached again = reachApplication(accessibility, pid);
            QVERIFY(again.found);
            QVERIFY2(again.sharedBus, "the application is reached over a connection of its own");
            QVERIFY(again.children >= 1);
            QTest::qWait(100);
        }
        QVERIFY(ticks > 0);

        gtk.write("quit\n");
        if (!gtk.waitForFinished(5000))
            gtk.kill();
    }
};

VANTORIX_TEST(AccessibilityConnectionsTest)
#include "tst_AccessibilityConnections.moc"
