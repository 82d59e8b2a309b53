// The program's surfaces wiring with widgets: "OpenFloatingChat" opens the
// floating chat's panel docked at the right edge with the chat's widget in
// it; the widget's collapse turns it into the edge bubble; its close button
// takes it down; the Chat Hub opens once and its close hides it;
// kToggleHoverInspector opens the hover inspector's two panels and closes
// them again, as does the information panel's close button; the inspector's
// source of other applications' clicks is opened on its start, not before,
// and closed on its stop.

#include "chatviews/views/ChatHubView.h"
#include "chatviews/views/FloatingChatIconButton.h"
#include "chatviews/views/FloatingChatWidget.h"
#include "floatingbar/views/MaterialBackground.h"
#include "floatingbar/views/WidgetWindow.h"
#include "floatingbar/EmployeeChatSelection.h"
#include "floatingbar/FloatingBarSettings.h"
#include "floatingbar/FloatingBarStatus.h"
#include "floatingbar/views/RecordingWindow.h"
#include "foundation/FoundationSettings.h"
#include "foundation/SessionCredentialStore.h"
#include "hotkeys/VoiceHotkeyShortcut.h"
#include "floatingbar/WindowManager.h"
#include "floatingbar/views/FloatingChatWindow.h"
#include "pipeline/ContentViewModel.h"
#include "app/AppServices.h"
#include "platform/Platform.h"
#include "app/FloatingBarWiring.h"
#include "app/HoverInspectorWiring.h"
#include "screencontext/HoverInspectorManager.h"
#include "screencontext/views/HoverInspectorInfoView.h"
#include "app/ServiceWiring.h"

#include "platform/NotificationCenter.h"
#include "platform/ScreenProvider.h"
#include "platform/UserDefaults.h"
#include "platform/memory/MemoryEventMonitorSource.h"

#include "support/TestRunner.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

class tst_FloatingSurfacesWiring : public QObject {
    Q_OBJECT
    std::unique_ptr<AppServices> app;

private Q_SLOTS:
    void initTestCase()
    {
        app = std::make_unique<AppServices>(platform::headlessServices());
        wiring::installServices(*app, true);
    }
    void cleanupTestCase() { app.reset(); }
    void floatingChatThroughTheNotification();
    void chatHubIsKept();
    void hoverInspectorToggles();
    void hoverInspectorOpensItsClickSourceWhenStarted();
    void hoverHintShowsTheDictationShortcut();
};

void tst_FloatingSurfacesWiring::floatingChatThroughTheNotification()
{
    ContentViewModel::Services vs;
    vs.fetchModelCatalog = false;
    ContentViewModel vm(vs);
    wiring::FloatingSurfaces surfaces(vm, *app);
    QVERIFY(surfaces.hasWindows());
    WindowManager &wm = *surfaces.windowManager;

    app->notifications().post(FloatingChatController::kOpenFloatingChat, FloatingChatRequest{QStringLiteral("emp-1")});
    QTRY_VERIFY(wm.floatingChatPanel());
    auto *panel = dynamic_cast<FloatingChatWindow *>(wm.floatingChatPanel());
    QVERIFY(panel);
    QVERIFY(panel->isVisible());
    QCOMPARE(wm.employees().selectedEmployeeId(), std::optional<QString>(QStringLiteral("emp-1")));
    const ScreenInfo screen = surfaces.screens->screens().first();
    const QRectF v = screen.visibleFrame;
    const double width = std::min(0.34 * v.width(), 420.0);
    QCOMPARE(panel->frame(), QRectF(v.right() - width, v.y(), width, v.height()));
    auto *widget = panel->findChild<FloatingChatWidget *>();
    QVERIFY(widget);
    QCOMPARE(widget->mode(), FloatingChatMode::Expanded);

    // The widget's collapse: the bubble at an edge.
    QVERIFY(widget->collapseButton());
    QCOMPARE(widget->collapseButton()->toolTip(), QStringLiteral("Collapse sidebar"));
    widget->collapseButton()->click();
    QCOMPARE(widget->mode(), FloatingChatMode::Collapsed);
    QVERIFY(!wm.desktopSidebar().isActive());
    QTRY_COMPARE(panel->frame().size(), QSizeF(72, 72));

    // Its expansion through the notification the manager posts on a show.
    wm.showFloatingChat(std::nullopt);
    QCOMPARE(widget->mode(), FloatingChatMode::Expanded);
    QVERIFY(wm.desktopSidebar().isActive());

    // The close button.
    QCOMPARE(widget->closeButton()->toolTip(), QStringLiteral("Close sidebar"));
    widget->closeButton()->click();
    QVERIFY(!wm.floatingChatPanel());
    QVERIFY(!wm.desktopSidebar().isActive());
}

void tst_FloatingSurfacesWiring::chatHubIsKept()
{
    ContentViewModel::Services vs;
    vs.fetchModelCatalog = false;
    ContentViewModel vm(vs);
    wiring::FloatingSurfaces surfaces(vm, *app);
    WindowManager &wm = *surfaces.windowManager;
    wm.showChatHub();
    ManagedWindow *hub = wm.chatHubWindow();
    QVERIFY(hub && hub->isVisible());
    // The hub's content sits on the HUD material.
    auto *material = qobject_cast<MaterialBackground *>(dynamic_cast<WidgetWindow *>(hub)->widget());
    QVERIFY(material);
    QVERIFY(qobject_cast<ChatHubView *>(material->content()));
    QCOMPARE(material->windowTitle(), QStringLiteral("Vantorix Chat Hub"));
    QVERIFY(!hub->requestClose()); // the close command hides it
    QVERIFY(!hub->isVisible());
    wm.showChatHub();
    QCOMPARE(wm.chatHubWindow(), hub);
    QVERIFY(hub->isVisible());
    // Without the account's windows the desktop window is not available.
    wm.showMainWindow();
    QVERIFY(!wm.mainDesktopWindow());
}

void tst_FloatingSurfacesWiring::hoverInspectorToggles()
{
    ContentViewModel::Services vs;
    vs.fetchModelCatalog = false;
    ContentViewModel vm(vs);
    wiring::FloatingSurfaces surfaces(vm, *app);
    WindowManager &wm = *surfaces.windowManager;
    HoverInspectorManager &inspector = surfaces.hoverInspector->manager();
    NotificationCenter &center = app->notifications();

    center.post(wiring::kToggleHoverInspector);
    QVERIFY(inspector.enabled());
    QVERIFY(wm.hoverInspectorOverlayPanel());
    QVERIFY(wm.hoverInspectorInfoPanel());
    QVERIFY(wm.hoverInspectorInfoPanel()->isVisible());
    // The overlay covers the primary screen and takes no click.
    const ScreenInfo screen = surfaces.screens->screens().first();
    QCOMPARE(wm.hoverInspectorOverlayPanel()->frame(), screen.frame);

    center.post(wiring::kToggleHoverInspector);
    QVERIFY(!inspector.enabled());
    QVERIFY(!wm.hoverInspectorOverlayPanel());
    QVERIFY(!wm.hoverInspectorInfoPanel());

    // Again, closed by the panel's own close button this time.
    center.post(wiring::kToggleHoverInspector);
    QVERIFY(wm.hoverInspectorInfoPanel());
    HoverInspectorInfoView *info = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *v = qobject_cast<HoverInspectorInfoView *>(w); v && v->isVisible())
            info = v;
    QVERIFY(info);
    info->closeButton()->click();
    QTRY_VERIFY(!wm.hoverInspectorInfoPanel());
    QVERIFY(!inspector.enabled());
}

void tst_FloatingSurfacesWiring::hoverInspectorOpensItsClickSourceWhenStarted()
{
    ContentViewModel::Services vs;
    vs.fetchModelCatalog = false;
    ContentViewModel vm(vs);
    wiring::FloatingSurfaces surfaces(vm, *app);
    QVERIFY(!surfaces.hoverInspector->eventsOpen());

    // The same wiring with memory sources whose opening is counted, toggled
    // through a notification centre of its own.
    int opens = 0;
    MemoryEventMonitorSource *latest = nullptr;
    NotificationCenter center;
    wiring::HoverInspectorWiring::Services hs;
    hs.app = app.get();
    hs.windowManager = surfaces.windowManager.get();
    hs.screens = surfaces.screens;
    hs.windows = surfaces.surfaces;
    hs.notifications = &center;
    hs.withWindows = true;
    hs.openEvents = [&]() -> std::unique_ptr<EventMonitorSource> {
        ++opens;
        auto source = std::make_unique<MemoryEventMonitorSource>();
        latest = source.get();
        return source;
    };
    wiring::HoverInspectorWiring hover(std::move(hs));
    HoverInspectorManager &inspector = hover.manager();
    QCOMPARE(opens, 0);
    QVERIFY(!hover.eventsOpen());

    MonitoredEvent click;
    click.type = MonitoredEvent::Type::LeftMouseDown;
    click.globalPosition = QPointF(30, 40);
    for (int run = 1; run <= 2; ++run) {
        center.post(wiring::kToggleHoverInspector);
        QVERIFY(inspector.enabled());
        QCOMPARE(opens, run);
        QVERIFY(hover.eventsOpen());
        QCOMPARE(latest->deliver(click), 1);
        QCOMPARE(inspector.recentEvents().size(), 1);
        QCOMPARE(inspector.recentEvents().first().kind, QStringLiteral("left-down"));

        center.post(wiring::kToggleHoverInspector);
        QVERIFY(!inspector.enabled());
        QVERIFY(!hover.eventsOpen());
        QCOMPARE(opens, run);
    }
}

void tst_FloatingSurfacesWiring::hoverHintShowsTheDictationShortcut()
{
    UserDefaults &defaults = app->defaults();
    defaults.setString(foundationsettings::kConnectedUserEmail.name, QStringLiteral("a@example.com"));
    QVERIFY(app->credentials().saveAccessToken(QStringLiteral("tok")));
    VoiceHotkeyShortcut{keymods::control | keymods::alt, ' ', false}.save(VoiceHotkeyTarget::Dictation, defaults);
    ContentViewModel::Services vs;
    vs.fetchModelCatalog = false;
    ContentViewModel vm(vs);
    wiring::FloatingSurfaces surfaces(vm, *app);
    surfaces.status->refresh();
    surfaces.status->setHovered(true);
    QTRY_COMPARE(surfaces.bar->scene().mode, BarDisplayMode::Idle);
    QCOMPARE(surfaces.bar->scene().holdKeys,
             (QStringList{QStringLiteral("Ctrl"), QStringLiteral("Alt"), QStringLiteral("Space")}));
    // A changed shortcut shows at the next hover.
    VoiceHotkeyShortcut{keymods::function, 0, true}.save(VoiceHotkeyTarget::Dictation, defaults);
    QCOMPARE(surfaces.bar->scene().holdKeys, QStringList{QStringLiteral("Right Ctrl")});
    app->credentials().deleteAccessToken();
    defaults.remove(foundationsettings::kConnectedUserEmail.name);
}

VANTORIX_TEST(tst_FloatingSurfacesWiring)
#include "tst_FloatingSurfacesWiring.moc"
