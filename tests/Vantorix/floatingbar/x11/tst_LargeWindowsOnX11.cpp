// The desktop window and the Chat Hub as the program makes them (the
// surfaces' wiring with the account's windows) against openbox: neither has a
// title bar, yet each takes the keyboard from another application's window;
// the desktop window can be minimised and is shown again by the next request;
// it is 1280 x 800, centred, and cannot be made smaller than 1040 x 680 by
// the user, while a frame the program fits it to still wins;
// the hub has no minimum size; a press on either window's background moves
// it through the window manager, a press on a button does not, and one at
// its edge resizes it (the desktop window not below its minimum); the
// windows are translucent only while a compositing manager runs.

#include "desktop/views/DesktopWindow.h"
#include "floatingbar/WindowManager.h"
#include "floatingbar/views/WidgetWindow.h"
#include "pipeline/ContentViewModel.h"
#include "shell/AccountWindows.h"
#include "shell/AccountWiring.h"
#include "shell/FloatingBarWiring.h"
#include "shell/ServiceWiring.h"

#include "OtherProcessWindow.h"
#include "support/DesktopNeeds.h"
#include "support/TestRunner.h"
#include "support/WindowBackground.h"

#include "platform/linux/X11WindowSurfaces.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <memory>

namespace {
const testsupport::DesktopNeeds kNeeds{
    .tools = {"xdotool", "xmessage", "xprop", "xwininfo", "xcompmgr"}, .xcb = true, .runBy = "CTest under Xvfb"};

QString tool(const QString &program, const QStringList &args)
{
    return OtherProcessWindow::run(program, args);
}

QString windowProperty(quintptr id, const QString &name)
{
    return tool(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(id), name});
}

// The window manager's frame around the window: left, right, top, bottom.
QString frameExtents(quintptr id)
{
    const QString line = windowProperty(id, QStringLiteral("_NET_FRAME_EXTENTS"));
    const int eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : line.mid(eq + 1).trimmed();
}

int depth(quintptr id)
{
    static const QRegularExpression re(QStringLiteral("Depth:\\s*(\\d+)"));
    return re.match(tool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(id)})).captured(1).toInt();
}

// "W by H", or empty when the window states no minimum size.
QString minimumSizeHint(quintptr id)
{
    static const QRegularExpression re(QStringLiteral("minimum size: (\\d+ by \\d+)"));
    return re.match(windowProperty(id, QStringLiteral("WM_NORMAL_HINTS"))).captured(1);
}

QRect geometryOnServer(X11WindowSurfaces &x11, quintptr id)
{
    const auto w = x11.desktopWindow(id);
    return w ? w->frame : QRect();
}

// Press at a point, move the pointer by an offset, release.
bool drag(QPoint from, QPoint by)
{
    QStringList args{QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()),
                     QStringLiteral("sleep"),     QStringLiteral("0.2"),     QStringLiteral("mousedown"),
                     QStringLiteral("1"),         QStringLiteral("sleep"),   QStringLiteral("0.2")};
    for (int step = 1; step <= 4; ++step)
        args << QStringLiteral("mousemove") << QString::number(from.x() + by.x() * step / 4)
             << QString::number(from.y() + by.y() * step / 4) << QStringLiteral("sleep") << QStringLiteral("0.1");
    args << QStringLiteral("mouseup") << QStringLiteral("1");
    // The program sees the press while the pointer still moves.
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    return QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 10000) && p.exitCode() == 0;
}

// The program's surfaces and the account's windows, wired as the tray
// application wires them.
struct ProgramWindows {
    std::unique_ptr<ContentViewModel> vm;
    std::unique_ptr<wiring::AccountShell> account;
    std::unique_ptr<wiring::FloatingSurfaces> surfaces;
    std::unique_ptr<wiring::AccountWindows> windows;

    ProgramWindows()
    {
        ContentViewModel::Services vs;
        vs.fetchModelCatalog = false;
        vm = std::make_unique<ContentViewModel>(vs);
        account = std::make_unique<wiring::AccountShell>(*vm);
        surfaces = std::make_unique<wiring::FloatingSurfaces>(*vm);
        windows = std::make_unique<wiring::AccountWindows>(*account);
        surfaces->attachAccount(*account, [this] { return windows.get(); });
    }
    ~ProgramWindows()
    {
        surfaces.reset();
        windows.reset();
        account.reset();
    }
    WindowManager &manager() { return *surfaces->windowManager; }
    QWidget *desktop() { return widgetOf(manager().mainDesktopWindow()); }
    QWidget *hub() { return widgetOf(manager().chatHubWindow()); }
    static QWidget *widgetOf(ManagedWindow *w)
    {
        auto *ww = dynamic_cast<WidgetWindow *>(w);
        return ww ? ww->widget() : nullptr;
    }
    // Shows the Chat Hub or the desktop window and waits until it is the
    // active, exposed window; nullptr when it never gets there.
    QWidget *showActive(X11WindowSurfaces &x11, bool showHub)
    {
        if (showHub)
            manager().showChatHub();
        else
            manager().showMainWindow();
        QWidget *window = showHub ? hub() : desktop();
        if (!window)
            return nullptr;
        const quintptr id = window->winId();
        if (!QTest::qWaitFor([&] { return x11.activeWindow() == id; }, 5000) || !QTest::qWaitForWindowExposed(window))
            return nullptr;
        return window;
    }
};

// A compositing manager for the length of a test.
class Compositor {
public:
    bool start(X11WindowSurfaces &x11)
    {
        m_process.start(QStringLiteral("xcompmgr"), {});
        return m_process.waitForStarted(5000) && QTest::qWaitFor([&] { return x11.hasCompositingManager(); }, 5000);
    }
    ~Compositor()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(2000))
            m_process.kill();
        m_process.waitForFinished(2000);
    }

private:
    QProcess m_process;
};
} // namespace

class tst_LargeWindowsOnX11 : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { wiring::installServices(true); }
    void withoutTitleBarsTheyStillTakeTheKeyboard();
    void desktopWindowMinimumYieldsToAFittedFrame();
    void backgroundMovesTheWindow_data();
    void backgroundMovesTheWindow();
    void edgesResizeTheWindow_data();
    void edgesResizeTheWindow();
    void translucentOnlyWithACompositor_data();
    void translucentOnlyWithACompositor();
};

void tst_LargeWindowsOnX11::withoutTitleBarsTheyStillTakeTheKeyboard()
{
    VANTORIX_SKIP_UNLESS(kNeeds);
    X11WindowSurfaces x11;
    OtherProcessWindow other;
    QVERIFY(other.start(QStringLiteral("other"), QStringLiteral("400x200+20+20")));
    const auto activateOther = [&] {
        tool(QStringLiteral("xdotool"),
             {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(other.id)});
        return QTest::qWaitFor([&] { return x11.activeWindow() == other.id; }, 5000);
    };
    QVERIFY(activateOther());

    ProgramWindows program;
    program.manager().showMainWindow();
    QWidget *desktop = program.desktop();
    QVERIFY(desktop);
    QVERIFY(qobject_cast<DesktopWindow *>(desktop));
    const quintptr desktopId = desktop->winId();
    QTRY_COMPARE_WITH_TIMEOUT(x11.activeWindow(), desktopId, 5000);
    QCOMPARE(frameExtents(desktopId), QStringLiteral("0, 0, 0, 0"));
    QCOMPARE(x11.windowTitle(desktopId), QStringLiteral("Vantorix"));
    // 1280 x 800, centred on the 1440 x 900 screen.
    QTRY_COMPARE_WITH_TIMEOUT(geometryOnServer(x11, desktopId), QRect(80, 50, 1280, 800), 5000);
    QVERIFY(windowProperty(desktopId, QStringLiteral("_NET_WM_WINDOW_TYPE")).contains(QLatin1String("NORMAL")));
    QVERIFY(!windowProperty(desktopId, QStringLiteral("_NET_WM_STATE")).contains(QLatin1String("ABOVE")));

    QVERIFY(activateOther());
    program.manager().showChatHub();
    QWidget *hub = program.hub();
    QVERIFY(hub);
    const quintptr hubId = hub->winId();
    QTRY_COMPARE_WITH_TIMEOUT(x11.activeWindow(), hubId, 5000);
    QCOMPARE(frameExtents(hubId), QStringLiteral("0, 0, 0, 0"));
    QCOMPARE(x11.windowTitle(hubId), QStringLiteral("Vantorix Chat Hub"));
    QVERIFY(minimumSizeHint(hubId).isEmpty());

    // Shown again after the close command hid it: the same window, in front.
    QVERIFY(!program.manager().mainDesktopWindow()->requestClose());
    QTRY_VERIFY(!x11.isViewable(desktopId));
    program.manager().showMainWindow();
    QCOMPARE(program.desktop()->winId(), desktopId);
    QTRY_COMPARE_WITH_TIMEOUT(x11.activeWindow(), desktopId, 5000);

    // Minimised by the window manager, and shown again by the next request.
    tool(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), QString::number(desktopId)});
    QTRY_VERIFY_WITH_TIMEOUT(!x11.isViewable(desktopId), 5000);
    QTRY_VERIFY(program.desktop()->isMinimized());
    program.manager().showMainWindow();
    QTRY_VERIFY_WITH_TIMEOUT(x11.isViewable(desktopId), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(x11.activeWindow(), desktopId, 5000);
}

void tst_LargeWindowsOnX11::desktopWindowMinimumYieldsToAFittedFrame()
{
    VANTORIX_SKIP_UNLESS(kNeeds);
    X11WindowSurfaces x11;
    ProgramWindows program;
    program.manager().showMainWindow();
    const quintptr id = program.desktop()->winId();
    QTRY_COMPARE_WITH_TIMEOUT(geometryOnServer(x11, id), QRect(80, 50, 1280, 800), 5000);
    QCOMPARE(minimumSizeHint(id), QStringLiteral("1040 by 680"));

    // The user cannot resize it below the minimum: the window manager holds it.
    tool(QStringLiteral("xdotool"),
         {QStringLiteral("windowsize"), QString::number(id), QStringLiteral("700"), QStringLiteral("500")});
    QTRY_COMPARE_WITH_TIMEOUT(geometryOnServer(x11, id).size(), QSize(1040, 680), 5000);

    // A frame the program fits it to (as for a screen smaller than the
    // minimum) wins over the minimum; a larger one brings the minimum back.
    ManagedWindow *window = program.manager().mainDesktopWindow();
    window->setFrame(QRectF(100, 100, 900, 600));
    QTRY_COMPARE_WITH_TIMEOUT(geometryOnServer(x11, id).size(), QSize(900, 600), 5000);
    QCOMPARE(window->frame().size(), QSizeF(900, 600));
    window->setFrame(QRectF(80, 50, 1280, 800));
    QTRY_COMPARE_WITH_TIMEOUT(geometryOnServer(x11, id).size(), QSize(1280, 800), 5000);
    QCOMPARE(minimumSizeHint(id), QStringLiteral("1040 by 680"));
}

void tst_LargeWindowsOnX11::backgroundMovesTheWindow_data()
{
    QTest::addColumn<bool>("hub");
    QTest::newRow("desktop window") << false;
    QTest::newRow("Chat Hub") << true;
}

void tst_LargeWindowsOnX11::backgroundMovesTheWindow()
{
    VANTORIX_SKIP_UNLESS(kNeeds);
    QFETCH(bool, hub);
    X11WindowSurfaces x11;
    ProgramWindows program;
    QWidget *window = program.showActive(x11, hub);
    QVERIFY(window);
    const quintptr id = window->winId();
    const QRect before = geometryOnServer(x11, id);

    // A press on a button stays with the button.
    const std::optional<QPoint> button = testsupport::buttonPoint(window);
    QVERIFY(button);
    QVERIFY(drag(window->mapToGlobal(*button), QPoint(-120, 90)));
    QTest::qWait(300);
    QCOMPARE(geometryOnServer(x11, id), before);

    // One on the background moves the window with the pointer.
    const std::optional<QPoint> background = testsupport::backgroundPoint(window);
    QVERIFY(background);
    QVERIFY(drag(window->mapToGlobal(*background), QPoint(-60, 40)));
    QTRY_COMPARE_WITH_TIMEOUT(geometryOnServer(x11, id), before.translated(-60, 40), 5000);
    QTRY_COMPARE(window->geometry(), before.translated(-60, 40));
}

void tst_LargeWindowsOnX11::edgesResizeTheWindow_data()
{
    QTest::addColumn<bool>("hub");
    QTest::addColumn<bool>("corner"); // else the middle of the right edge
    QTest::addColumn<QPoint>("by");
    QTest::addColumn<QSize>("size");
    QTest::newRow("desktop window, corner") << false << true << QPoint(-100, -60) << QSize(1180, 740);
    QTest::newRow("desktop window, not below its minimum") << false << true << QPoint(-400, -300) << QSize(1040, 680);
    // The hub's corners are rounded off (its outline without a compositing manager).
    QTest::newRow("Chat Hub, right edge") << true << false << QPoint(-100, -60) << QSize(1124, 720);
}

void tst_LargeWindowsOnX11::edgesResizeTheWindow()
{
    VANTORIX_SKIP_UNLESS(kNeeds);
    QFETCH(bool, hub);
    QFETCH(bool, corner);
    QFETCH(QPoint, by);
    QFETCH(QSize, size);
    X11WindowSurfaces x11;
    ProgramWindows program;
    QWidget *window = program.showActive(x11, hub);
    QVERIFY(window);
    const quintptr id = window->winId();
    const QRect before = geometryOnServer(x11, id);

    // Within a few pixels of the edge, on the background.
    const QPoint at(window->width() - 3, corner ? window->height() - 3 : window->height() / 2);
    QVERIFY(!testsupport::isOnControl(window, at));
    QVERIFY(drag(window->mapToGlobal(at), by));
    QTRY_COMPARE_WITH_TIMEOUT(geometryOnServer(x11, id), QRect(before.topLeft(), size), 5000);
    QTRY_COMPARE(window->size(), size);
}

void tst_LargeWindowsOnX11::translucentOnlyWithACompositor_data()
{
    QTest::addColumn<bool>("compositor");
    QTest::addColumn<int>("depth");
    QTest::newRow("no compositing manager: opaque") << false << 24;
    QTest::newRow("xcompmgr: translucent") << true << 32;
}

void tst_LargeWindowsOnX11::translucentOnlyWithACompositor()
{
    VANTORIX_SKIP_UNLESS(kNeeds);
    QFETCH(bool, compositor);
    QFETCH(int, depth);
    X11WindowSurfaces x11;
    Compositor xcompmgr;
    if (compositor)
        QVERIFY(xcompmgr.start(x11));
    QCOMPARE(x11.hasCompositingManager(), compositor);

    ProgramWindows program;
    program.manager().showMainWindow();
    program.manager().showChatHub();
    for (QWidget *window : {program.desktop(), program.hub()}) {
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->testAttribute(Qt::WA_TranslucentBackground), compositor);
        QCOMPARE(::depth(window->winId()), depth);
    }
}

VANTORIX_TEST(tst_LargeWindowsOnX11)
#include "tst_LargeWindowsOnX11.moc"
