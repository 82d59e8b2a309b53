// The desktop window and the Chat Hub as the program makes them (the
// surfaces' wiring with the account's windows) against openbox: neither has a
// title bar, yet each takes the keyboard from another application's window;
// the desktop window can be minimised and is shown again by the next request;
// it is 1280 x 800, centred, and cannot be made smaller than 1040 x 680 by
// the user, while a frame the program fits it to still wins;
// the hub has no minimum size; a press on either window's background moves
// it through the window manager, a press on a button does not, and one at
// its edge resizes it (the desktop window not below its minimum); the
// windows are opaque and made at the screen's depth with or without a
// compositing manager (an ARGB window reads black where it is transparent).

#include "desktop/views/DesktopWindow.h"
#include "floatingbar/WindowManager.h"
#include "floatingbar/views/WidgetWindow.h"
#include "pipeline/ContentViewModel.h"
#include "app/AccountWindows.h"
#include "app/AppServices.h"
#include "platform/Platform.h"
#include "app/AccountWiring.h"
#include "app/FloatingBarWiring.h"
#include "app/ServiceWiring.h"

#include "OtherProcessWindow.h"
#include "support/DesktopNeeds.h"
#include "support/TestRunner.h"
#include "support/WindowBackground.h"

#include "platform/desktop/linux/X11WindowSurfaces.h"
#include "platform/desktop/memory/MemoryWindowSurfaces.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#include <cstdlib>
#include <memory>

namespace {
const testsupport::DesktopNeeds kLargeWindowNeeds{
    .tools = {"xdotool", "xmessage", "xprop", "xwininfo", "xcompmgr"}, .xcb = true, .runBy = "CTest under Xvfb"};
using testsupport::kSettleMs;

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

// Runs xdotool to its end while the event loop runs.
bool xdotool(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    return QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, kSettleMs) && p.exitCode() == 0;
}

// Notes a press the window receives.
class PressSeen : public QObject {
public:
    bool seen = false;
    bool eventFilter(QObject *, QEvent *event) override
    {
        seen = seen || event->type() == QEvent::MouseButtonPress;
        return false;
    }
};

// Press at a point of the window, move the pointer by an offset, release. The
// pointer moves once the program has taken the press in: a move or a resize
// through the window manager starts where the pointer is when the program
// asks for it, which a loaded machine could otherwise make a later point.
bool drag(QWidget *window, QPoint from, QPoint by)
{
    PressSeen press;
    window->windowHandle()->installEventFilter(&press);
    const bool pressed = xdotool({QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()),
                                  QStringLiteral("sleep"), QStringLiteral("0.2"), QStringLiteral("mousedown"),
                                  QStringLiteral("1")})
        && QTest::qWaitFor([&] { return press.seen; }, kSettleMs);
    window->windowHandle()->removeEventFilter(&press);
    QStringList args{QStringLiteral("sleep"), QStringLiteral("0.2")};
    for (int step = 1; step <= 4; ++step)
        args << QStringLiteral("mousemove") << QString::number(from.x() + by.x() * step / 4)
             << QString::number(from.y() + by.y() * step / 4) << QStringLiteral("sleep") << QStringLiteral("0.1");
    args << QStringLiteral("mouseup") << QStringLiteral("1");
    // Released in any case, so that a failed drag leaves no button held.
    return xdotool(args) && pressed;
}

// Whether a client may take the keyboard now (no other client holds it).
bool keyboardCanBeGrabbed()
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *conn = x11->connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(conn)).data->root;
    xcb_grab_keyboard_reply_t *reply = xcb_grab_keyboard_reply(
        conn, xcb_grab_keyboard(conn, 0, root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr);
    const bool granted = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(reply);
    xcb_ungrab_keyboard(conn, XCB_CURRENT_TIME);
    xcb_flush(conn);
    return granted;
}

// The program's surfaces and the account's windows, wired as the tray
// application wires them.
struct ProgramWindows {
    std::unique_ptr<ContentViewModel> vm;
    std::unique_ptr<wiring::AccountShell> account;
    std::unique_ptr<wiring::FloatingSurfaces> surfaces;
    std::unique_ptr<wiring::AccountWindows> windows;

    explicit ProgramWindows(AppServices &app)
    {
        ContentViewModel::Services vs;
        vs.fetchModelCatalog = false;
        vm = std::make_unique<ContentViewModel>(vs);
        account = std::make_unique<wiring::AccountShell>(*vm, app);
        surfaces = std::make_unique<wiring::FloatingSurfaces>(*vm, app);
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
    // active window for the window manager and for the program, and exposed;
    // nullptr when it never gets there. The program asks for the activation
    // once its window is mapped: until it sees the window exposed, that
    // request may still be on its way and would undo what a test does next.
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
        if (!QTest::qWaitFor([&] { return x11.activeWindow() == id; }, kSettleMs)
            || !QTest::qWaitForWindowExposed(window, kSettleMs) || !QTest::qWaitForWindowActive(window, kSettleMs))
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
        return m_process.waitForStarted(kSettleMs)
            && QTest::qWaitFor([&] { return x11.hasCompositingManager(); }, kSettleMs);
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
    std::unique_ptr<AppServices> app;

private Q_SLOTS:
    void initTestCase()
    {
        app = std::make_unique<AppServices>(platform::headlessServices());
        wiring::installServices(*app, true);
    }
    void cleanupTestCase() { app.reset(); }
    void withoutTitleBarsTheyStillTakeTheKeyboard();
    void desktopWindowMinimumYieldsToAFittedFrame();
    void backgroundMovesTheWindow_data();
    void backgroundMovesTheWindow();
    void edgesResizeTheWindow_data();
    void edgesResizeTheWindow();
    void opaqueAtTheScreensDepthWithOrWithoutACompositor_data();
    void opaqueAtTheScreensDepthWithOrWithoutACompositor();
};

void tst_LargeWindowsOnX11::withoutTitleBarsTheyStillTakeTheKeyboard()
{
    VANTORIX_SKIP_UNLESS(kLargeWindowNeeds);
    X11WindowSurfaces x11;
    OtherProcessWindow other;
    QVERIFY(other.start(QStringLiteral("other"), QStringLiteral("400x200+20+20")));
    const auto activateOther = [&] {
        tool(QStringLiteral("xdotool"),
             {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(other.id)});
        return QTest::qWaitFor([&] { return x11.activeWindow() == other.id; }, kSettleMs);
    };
    QVERIFY(activateOther());

    ProgramWindows program(*app);
    QWidget *desktop = program.showActive(x11, false);
    QVERIFY(desktop);
    QVERIFY(qobject_cast<DesktopWindow *>(desktop));
    const quintptr desktopId = desktop->winId();
    QCOMPARE(frameExtents(desktopId), QStringLiteral("0, 0, 0, 0"));
    QCOMPARE(x11.windowTitle(desktopId), QStringLiteral("Vantorix"));
    // 1280 x 800, centred on the 1440 x 900 screen.
    QTRY_COMPARE_WITH_TIMEOUT(geometryOnServer(x11, desktopId), QRect(80, 50, 1280, 800), kSettleMs);
    QVERIFY(windowProperty(desktopId, QStringLiteral("_NET_WM_WINDOW_TYPE")).contains(QLatin1String("NORMAL")));
    QVERIFY(!windowProperty(desktopId, QStringLiteral("_NET_WM_STATE")).contains(QLatin1String("ABOVE")));

    QVERIFY(activateOther());
    QWidget *hub = program.showActive(x11, true);
    QVERIFY(hub);
    const quintptr hubId = hub->winId();
    QCOMPARE(frameExtents(hubId), QStringLiteral("0, 0, 0, 0"));
    QCOMPARE(x11.windowTitle(hubId), QStringLiteral("Vantorix Chat Hub"));
    QVERIFY(minimumSizeHint(hubId).isEmpty());

    // Shown again after the close command hid it: the same window, in front.
    QVERIFY(!program.manager().mainDesktopWindow()->requestClose());
    QTRY_VERIFY_WITH_TIMEOUT(!x11.isViewable(desktopId), kSettleMs);
    QWidget *again = program.showActive(x11, false);
    QVERIFY(again);
    QCOMPARE(again->winId(), desktopId);

    // Minimised by the window manager, and shown again by the next request.
    tool(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), QString::number(desktopId)});
    QTRY_VERIFY_WITH_TIMEOUT(!x11.isViewable(desktopId), kSettleMs);
    QTRY_VERIFY_WITH_TIMEOUT(program.desktop()->isMinimized(), kSettleMs);
    program.manager().showMainWindow();
    QTRY_VERIFY_WITH_TIMEOUT(x11.isViewable(desktopId), kSettleMs);
    QTRY_COMPARE_WITH_TIMEOUT(x11.activeWindow(), desktopId, kSettleMs);
}

void tst_LargeWindowsOnX11::desktopWindowMinimumYieldsToAFittedFrame()
{
    VANTORIX_SKIP_UNLESS(kLargeWindowNeeds);
    X11WindowSurfaces x11;
    ProgramWindows program(*app);
    program.manager().showMainWindow();
    const quintptr id = program.desktop()->winId();
    QTRY_COMPARE_WITH_TIMEOUT(geometryOnServer(x11, id), QRect(80, 50, 1280, 800), kSettleMs);
    QCOMPARE(minimumSizeHint(id), QStringLiteral("1040 by 680"));

    // The user cannot resize it below the minimum: the window manager holds it,
    // and the program learns the size it holds.
    tool(QStringLiteral("xdotool"),
         {QStringLiteral("windowsize"), QString::number(id), QStringLiteral("700"), QStringLiteral("500")});
    QTRY_COMPARE_WITH_TIMEOUT(geometryOnServer(x11, id).size(), QSize(1040, 680), kSettleMs);
    ManagedWindow *window = program.manager().mainDesktopWindow();
    QTRY_COMPARE_WITH_TIMEOUT(window->frame().size(), QSizeF(1040, 680), kSettleMs);

    // A frame the program fits it to (as for a screen smaller than the
    // minimum) wins over the minimum; a larger one brings the minimum back.
    // The program's frame is what the window system last told it: it is the
    // fitted frame once the window manager's answer to the fit has arrived
    // (a loaded machine may still deliver the answer to the user's resize
    // after the fit was asked for).
    window->setFrame(QRectF(100, 100, 900, 600));
    QTRY_COMPARE_WITH_TIMEOUT(geometryOnServer(x11, id).size(), QSize(900, 600), kSettleMs);
    QTRY_COMPARE_WITH_TIMEOUT(window->frame().size(), QSizeF(900, 600), kSettleMs);
    window->setFrame(QRectF(80, 50, 1280, 800));
    QTRY_COMPARE_WITH_TIMEOUT(geometryOnServer(x11, id).size(), QSize(1280, 800), kSettleMs);
    QTRY_COMPARE_WITH_TIMEOUT(window->frame().size(), QSizeF(1280, 800), kSettleMs);
    QCOMPARE(minimumSizeHint(id), QStringLiteral("1040 by 680"));
}

void tst_LargeWindowsOnX11::backgroundMovesTheWindow_data()
{
    QTest::addColumn<bool>("hub");
    QTest::addColumn<bool>("byWindowManager"); // else the window follows the pointer itself
    QTest::newRow("desktop window") << false << false;
    QTest::newRow("Chat Hub") << true << false;
    QTest::newRow("desktop window, by the window manager") << false << true;
    QTest::newRow("Chat Hub, by the window manager") << true << true;
}

void tst_LargeWindowsOnX11::backgroundMovesTheWindow()
{
    VANTORIX_SKIP_UNLESS(kLargeWindowNeeds);
    QFETCH(bool, hub);
    QFETCH(bool, byWindowManager);
    X11WindowSurfaces x11;
    // Surfaces that hand no drag to the window manager: the window moves itself.
    // The same run's platform and settings.
    std::unique_ptr<AppServices> withoutWindowManager;
    if (!byWindowManager) {
        platform::Services platform = platform::headlessServices();
        platform.defaults = app->defaultsShared();
        withoutWindowManager = std::make_unique<AppServices>(
            std::move(platform),
            AppServices::Layers{.screens = {}, .surfaces = std::make_unique<MemoryWindowSurfaces>(), .loginItems = {}});
    }
    ProgramWindows program(byWindowManager ? *app : *withoutWindowManager);
    QWidget *window = program.showActive(x11, hub);
    QVERIFY(window);
    const quintptr id = window->winId();
    const QRect before = geometryOnServer(x11, id);

    // A press on a button stays with the button.
    const std::optional<QPoint> button = testsupport::buttonPoint(window);
    QVERIFY(button);
    QVERIFY(drag(window, window->mapToGlobal(*button), QPoint(-120, 90)));
    QTest::qWait(300);
    QCOMPARE(geometryOnServer(x11, id), before);

    // One on the background moves the window with the pointer.
    const std::optional<QPoint> background = testsupport::backgroundPoint(window);
    QVERIFY(background);
    QVERIFY(drag(window, window->mapToGlobal(*background), QPoint(-60, 40)));
    QTRY_COMPARE_WITH_TIMEOUT(geometryOnServer(x11, id), before.translated(-60, 40), kSettleMs);
    QTRY_COMPARE_WITH_TIMEOUT(window->geometry(), before.translated(-60, 40), kSettleMs);

    // A quick click there moves nothing and leaves the keyboard free: asked
    // to move on the press, the window manager would hold it waiting for a
    // release that had already come.
    const QPoint point = window->mapToGlobal(*background);
    QVERIFY(xdotool({QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y()),
                     QStringLiteral("click"), QStringLiteral("1")}));
    QTest::qWait(300);
    QCOMPARE(geometryOnServer(x11, id), before.translated(-60, 40));
    QVERIFY(keyboardCanBeGrabbed());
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
    VANTORIX_SKIP_UNLESS(kLargeWindowNeeds);
    QFETCH(bool, hub);
    QFETCH(bool, corner);
    QFETCH(QPoint, by);
    QFETCH(QSize, size);
    X11WindowSurfaces x11;
    ProgramWindows program(*app);
    QWidget *window = program.showActive(x11, hub);
    QVERIFY(window);
    const quintptr id = window->winId();
    const QRect before = geometryOnServer(x11, id);

    // Within a few pixels of the edge, on the background.
    const QPoint at(window->width() - 3, corner ? window->height() - 3 : window->height() / 2);
    QVERIFY(!testsupport::isOnControl(window, at));
    QVERIFY(drag(window, window->mapToGlobal(at), by));
    QTRY_COMPARE_WITH_TIMEOUT(geometryOnServer(x11, id), QRect(before.topLeft(), size), kSettleMs);
    QTRY_COMPARE_WITH_TIMEOUT(window->size(), size, kSettleMs);
}

void tst_LargeWindowsOnX11::opaqueAtTheScreensDepthWithOrWithoutACompositor_data()
{
    QTest::addColumn<bool>("compositor");
    QTest::addColumn<int>("depth");
    QTest::newRow("no compositing manager") << false << 24;
    QTest::newRow("xcompmgr") << true << 24;
}

void tst_LargeWindowsOnX11::opaqueAtTheScreensDepthWithOrWithoutACompositor()
{
    VANTORIX_SKIP_UNLESS(kLargeWindowNeeds);
    QFETCH(bool, compositor);
    QFETCH(int, depth);
    X11WindowSurfaces x11;
    Compositor xcompmgr;
    if (compositor)
        QVERIFY(xcompmgr.start(x11));
    QCOMPARE(x11.hasCompositingManager(), compositor);

    ProgramWindows program(*app);
    program.manager().showMainWindow();
    program.manager().showChatHub();
    for (QWidget *window : {program.desktop(), program.hub()}) {
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window, kSettleMs));
        QVERIFY(!window->testAttribute(Qt::WA_TranslucentBackground));
        QCOMPARE(::depth(window->winId()), depth);
    }
}

VANTORIX_TEST(tst_LargeWindowsOnX11)
#include "tst_LargeWindowsOnX11.moc"
