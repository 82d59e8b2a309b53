// The desktop sidebar mode against openbox and the windows of another process
// (xmessage) on a 1440 x 900 screen: the sidebar is 420 wide at x 1020; a
// window from x 100 to x 1300 goes to x 0 and 1012 wide; one from x 200 to
// x 800 stays; when the mode ends an untouched window is back exactly where it
// was and one the user moved stays where the user left it.

#include "floatingbar/DesktopSidebarController.h"
#include "floatingbar/MemoryManagedWindow.h"

#include "OtherProcessWindow.h"
#include "support/DesktopNeeds.h"
#include "support/TestRunner.h"

#include "platform/Clock.h"
#include "platform/desktop/linux/QtScreenProvider.h"
#include "platform/desktop/linux/X11WindowSurfaces.h"

#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <memory>

namespace {
const testsupport::DesktopNeeds kSidebarNeeds{
    .tools = {"xdotool", "xmessage"}, .xcb = true, .runBy = "CTest under Xvfb"};
using testsupport::kSettleMs;

QRect frameOf(X11WindowSurfaces &surfaces, quintptr id)
{
    const auto w = surfaces.desktopWindow(id);
    return w ? w->frame : QRect();
}
} // namespace

class tst_SidebarOnX11 : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void movesOtherWindowsAsideAndBack();
    void quittingPutsWindowsBack();
};

void tst_SidebarOnX11::movesOtherWindowsAsideAndBack()
{
    VANTORIX_SKIP_UNLESS(kSidebarNeeds);

    X11WindowSurfaces surfaces;
    QVERIFY(surfaces.canArrangeWindows());
    QtScreenProvider screens;
    QCOMPARE(screens.screens().size(), 1);
    QCOMPARE(screens.screens().first().visibleFrame, QRectF(0, 0, 1440, 900));

    OtherProcessWindow wide, narrow, touched;
    QVERIFY(wide.start(QStringLiteral("wide")));
    QVERIFY(narrow.start(QStringLiteral("narrow")));
    QVERIFY(touched.start(QStringLiteral("touched")));
    const QRect wideFrame(100, 100, 1200, 300), narrowFrame(200, 450, 600, 200), touchedFrame(150, 500, 1200, 300);
    surfaces.moveWindow(wide.id, wideFrame);
    surfaces.moveWindow(narrow.id, narrowFrame);
    surfaces.moveWindow(touched.id, touchedFrame);
    QTRY_COMPARE_WITH_TIMEOUT(frameOf(surfaces, wide.id), wideFrame, kSettleMs);
    QTRY_COMPARE_WITH_TIMEOUT(frameOf(surfaces, narrow.id), narrowFrame, kSettleMs);
    QTRY_COMPARE_WITH_TIMEOUT(frameOf(surfaces, touched.id), touchedFrame, kSettleMs);

    QtScheduler scheduler;
    DesktopSidebarController sidebar({&screens, &surfaces, &scheduler, QCoreApplication::applicationPid()});
    auto panel = std::make_shared<MemoryManagedWindow>();
    sidebar.activate(panel, screens.screens().first(), {});
    QCOMPARE(panel->frame(), QRectF(1020, 0, 420, 900));
    QTRY_COMPARE_WITH_TIMEOUT(frameOf(surfaces, wide.id), QRect(0, 100, 1012, 300), kSettleMs);
    QTRY_COMPARE_WITH_TIMEOUT(frameOf(surfaces, touched.id), QRect(0, 500, 1012, 300), kSettleMs);
    QCOMPARE(frameOf(surfaces, narrow.id), narrowFrame);
    // The next arrangement records the moves the window manager carried out.
    QTRY_COMPARE_WITH_TIMEOUT(sidebar.saved().size(), 2, kSettleMs);

    // The user moves one window; ending the mode leaves it there.
    OtherProcessWindow::run(
        QStringLiteral("xdotool"),
        {QStringLiteral("windowmove"), QString::number(touched.id), QStringLiteral("40"), QStringLiteral("520")});
    QTRY_VERIFY_WITH_TIMEOUT(frameOf(surfaces, touched.id).x() >= 30, kSettleMs);
    const QRect userFrame = frameOf(surfaces, touched.id);
    sidebar.deactivate();
    QTRY_COMPARE_WITH_TIMEOUT(frameOf(surfaces, wide.id), wideFrame, kSettleMs);
    QTest::qWait(300);
    QCOMPARE(frameOf(surfaces, touched.id), userFrame);
    QCOMPARE(frameOf(surfaces, narrow.id), narrowFrame);
}

void tst_SidebarOnX11::quittingPutsWindowsBack()
{
    VANTORIX_SKIP_UNLESS(kSidebarNeeds);

    X11WindowSurfaces surfaces;
    QtScreenProvider screens;
    OtherProcessWindow other;
    QVERIFY(other.start(QStringLiteral("beforequit")));
    const QRect frame(100, 300, 1200, 300);
    surfaces.moveWindow(other.id, frame);
    QTRY_COMPARE_WITH_TIMEOUT(frameOf(surfaces, other.id), frame, kSettleMs);

    QtScheduler scheduler;
    DesktopSidebarController sidebar({&screens, &surfaces, &scheduler, QCoreApplication::applicationPid()});
    // The panel lives as long as the mode: the controller only watches it, and
    // arranges nothing more once it is gone.
    auto panel = std::make_shared<MemoryManagedWindow>();
    sidebar.activate(panel, screens.screens().first(), {});
    QTRY_COMPARE_WITH_TIMEOUT(frameOf(surfaces, other.id), QRect(0, 300, 1012, 300), kSettleMs);
    QTRY_COMPARE_WITH_TIMEOUT(sidebar.saved().size(), 1, kSettleMs);

    // The program quits while the sidebar is up: its event loop ends, and
    // the window is back where the user had it.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    QVERIFY(!sidebar.isActive());
    QTRY_COMPARE_WITH_TIMEOUT(frameOf(surfaces, other.id), frame, kSettleMs);
}

VANTORIX_TEST(tst_SidebarOnX11)
#include "tst_SidebarOnX11.moc"
