#include "support/FieldHelperProcess.h"
#include "support/DesktopNeeds.h"
#include "support/OpenSockets.h"
#include "support/TestRunner.h"

#include "platform/desktop/linux/LinuxFrontmostApplication.h"
#include "platform/memory/MemoryFrontmostApplication.h"

#include <csignal>

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

namespace {
const testsupport::DesktopNeeds kFrontmostNeeds{.display = true, .runBy = "the platform_desktop_x11 entry (Xvfb)"};
} // namespace

class FrontmostApplicationTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void memoryDesktop()
    {
        MemoryFrontmostApplication desktop;
        QVERIFY(!desktop.frontmost());
        desktop.launch({10, QStringLiteral("Editor"), QStringLiteral("editor"), {}, 0});
        desktop.launch({20, QStringLiteral("Firefox"), QStringLiteral("firefox"), {}, 0});
        desktop.setFrontmost(10);
        QCOMPARE(desktop.frontmost()->name, QStringLiteral("Editor"));
        QVERIFY(desktop.activate(*desktop.application(20)));
        QCOMPARE(desktop.frontmost()->pid, 20);
        desktop.setActivationRefused(true);
        QVERIFY(!desktop.activate(*desktop.application(10)));
        QCOMPARE(desktop.frontmost()->pid, 20);
        QCOMPARE(desktop.activations(), (QList<qint64>{20, 10}));
        desktop.quit(20);
        QVERIFY(!desktop.frontmost());
        QVERIFY(!desktop.isRunning(20));
        QVERIFY(desktop.isRunning(10));
    }

    void withoutDisplayNothingIsReported()
    {
        LinuxFrontmostApplication reader(QByteArrayLiteral(":987"));
        QVERIFY(!reader.isAvailable());
        QVERIFY(!reader.frontmost());
        QVERIFY(!reader.activate({1, {}, {}, {}, 0}));
        UnavailableFrontmostApplication none;
        QVERIFY(!none.frontmost());
        QVERIFY(none.isRunning(QCoreApplication::applicationPid()));
    }

    // Two applications on a bare X server (no window manager): the one holding
    // the input focus is frontmost, named by its window class and process.
    // Under a window manager (the entry platform_desktop_openbox) the active
    // window is announced, and each change must be seen.
    void x11FrontmostAndActivation()
    {
        VANTORIX_SKIP_UNLESS(kFrontmostNeeds);
        LinuxFrontmostApplication reader;
        QVERIFY(reader.isAvailable());

        testsupport::FieldHelperProcess first, second;
        QVERIFY(first.start(QStringLiteral("fieldhelper")));
        QTRY_COMPARE_WITH_TIMEOUT(reader.frontmost().value_or(RunningApplication{}).pid, first.pid(), 5000);
        const RunningApplication app = *reader.frontmost();
        QCOMPARE(app.desktopId, QStringLiteral("fieldhelper"));
        QCOMPARE(app.name.toLower(), QStringLiteral("fieldhelper"));
        QVERIFY(app.window != 0);
        QCOMPARE(QFileInfo(app.executable).fileName(),
                 QFileInfo(testsupport::FieldHelperProcess::program()).fileName());
        QVERIFY(reader.isRunning(first.pid()));

        QVERIFY(second.start(QStringLiteral("google-chrome")));
        QTRY_COMPARE_WITH_TIMEOUT(reader.frontmost().value_or(RunningApplication{}).pid, second.pid(), 5000);
        QCOMPARE(reader.frontmost()->desktopId, QStringLiteral("google-chrome"));

        RunningApplication target;
        target.pid = first.pid(); // no window: found by its process
        QVERIFY(reader.activate(target));
        QTRY_COMPARE_WITH_TIMEOUT(reader.frontmost().value_or(RunningApplication{}).pid, first.pid(), 5000);

        // An application that quits in front is not reported any more.
        QCOMPARE(::kill(pid_t(first.pid()), SIGTERM), 0);
        QTRY_VERIFY_WITH_TIMEOUT(reader.frontmost().value_or(RunningApplication{}).pid != first.pid(), 5000);
    }

    // Under a window manager, the last window minimised leaves none active:
    // nothing is in front, whatever window then holds the input focus (the
    // manager's own). On a bare X server the entry has nothing to show.
    void noneInFrontOnceTheLastWindowIsMinimised()
    {
        VANTORIX_SKIP_UNLESS(kFrontmostNeeds);
        QProcess wm;
        wm.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
        if (!wm.waitForFinished(5000) || !wm.readAllStandardOutput().contains("window id"))
            QSKIP("needs a window manager (the platform_desktop_openbox entry)");
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QSKIP("needs xdotool (scripts/setup)");
        LinuxFrontmostApplication reader;
        testsupport::FieldHelperProcess first;
        QVERIFY(first.start(QStringLiteral("fieldhelper")));
        QTRY_COMPARE_WITH_TIMEOUT(reader.frontmost().value_or(RunningApplication{}).pid, first.pid(), 5000);
        const quint64 window = reader.frontmost()->window;
        QCOMPARE(
            QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), QString::number(window)}),
            0);
        QTRY_VERIFY_WITH_TIMEOUT(!reader.frontmost(), 5000);
        // Brought back, it is in front again.
        RunningApplication target;
        target.pid = first.pid();
        QVERIFY(reader.activate(target));
        QTRY_COMPARE_WITH_TIMEOUT(reader.frontmost().value_or(RunningApplication{}).pid, first.pid(), 5000);
    }

    // A reader made while an application is already in front (the program
    // starting over a window, a key pressed at once): no announcement of a
    // change comes, and its very first answer must still name that window's
    // application, then keep following the changes that do come.
    void firstReadAfterConstructionNamesTheWindowInFront()
    {
        VANTORIX_SKIP_UNLESS(kFrontmostNeeds);
        testsupport::FieldHelperProcess first, second;
        QVERIFY(first.start(QStringLiteral("fieldhelper")));
        {
            LinuxFrontmostApplication watcher;
            QTRY_COMPARE_WITH_TIMEOUT(watcher.frontmost().value_or(RunningApplication{}).pid, first.pid(), 5000);
        }

        LinuxFrontmostApplication reader;
        const std::optional<RunningApplication> atOnce = reader.frontmost();
        QVERIFY(atOnce);
        QCOMPARE(atOnce->pid, first.pid());
        QCOMPARE(atOnce->desktopId, QStringLiteral("fieldhelper"));

        QVERIFY(second.start(QStringLiteral("google-chrome")));
        QTRY_COMPARE_WITH_TIMEOUT(reader.frontmost().value_or(RunningApplication{}).pid, second.pid(), 5000);
    }

    // The display's probe at the program's start opens the connection the
    // reader then takes over: the reader opens none of its own, works over
    // it, and the reader after it opens its own again.
    void readerTakesTheConnectionOpenedAhead()
    {
        VANTORIX_SKIP_UNLESS(kFrontmostNeeds);
        testsupport::FieldHelperProcess field;
        QVERIFY(field.start(QStringLiteral("fieldhelper")));
        const int before = testsupport::openSockets();
        QVERIFY(LinuxFrontmostApplication::connectAhead());
        QCOMPARE(testsupport::openSockets(), before + 1);
        {
            LinuxFrontmostApplication reader;
            QCOMPARE(testsupport::openSockets(), before + 1);
            QVERIFY(reader.isAvailable());
            QTRY_COMPARE_WITH_TIMEOUT(reader.frontmost().value_or(RunningApplication{}).pid, field.pid(), 5000);
            LinuxFrontmostApplication next;
            QCOMPARE(testsupport::openSockets(), before + 2);
            QVERIFY(next.isAvailable());
        }
        QCOMPARE(testsupport::openSockets(), before);
    }
};

VANTORIX_TEST(FrontmostApplicationTest)
#include "tst_FrontmostApplication.moc"
