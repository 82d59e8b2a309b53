#pragma once
// Opens the application's own large windows and its panels for the other
// subsystems: the desktop window, the Chat Hub, the compact sign-in panel, the
// two debugging panels and the floating chat (docked as a sidebar, or an edge
// bubble that can be dragged, thrown to an edge or dropped on a trash target).
// The desktop and Chat Hub windows are made on the first request and kept;
// their close command hides them. Panels are made when needed and dropped
// when they close.
//
// The manager is the one object the rest of the program names. It keeps the
// desktop and Chat Hub windows itself and hands the rest to the parts it
// owns: CompactSignIn, DebugPanels and FloatingChatController (with its
// FloatingChatDrag and DesktopSidebarController).
//
// The windows themselves come from factories (the widget layer, or memory
// ones in tests); a missing factory makes that window "not available": the
// request is logged and nothing opens. Frames are in ScreenProvider's y-up
// space. Main thread only; timers on the injected Scheduler.

#include "floatingbar/CompactSignIn.h"
#include "floatingbar/DebugPanels.h"
#include "floatingbar/DebugTools.h"
#include "floatingbar/DesktopSidebarController.h"
#include "floatingbar/FloatingChatController.h"
#include "floatingbar/FloatingChatDrag.h"
#include "floatingbar/FloatingChatGeometry.h"
#include "floatingbar/FloatingChatMode.h"
#include "floatingbar/FloatingChatPanel.h"
#include "floatingbar/ManagedWindow.h"
#include "floatingbar/SignInPanelHandle.h"
#include "floatingbar/SpringFrameAnimator.h"
#include "floatingbar/TrashPanel.h"

#include "platform/Clock.h"
#include "platform/ScreenProvider.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>

class ContentViewModel;
class EmployeeChatSelection;
class NotificationCenter;
class UserDefaults;
class WindowSurfaces;

class WindowManager : public QObject, public WindowDelegate, private FloatingChatController::Host {
    Q_OBJECT
public:
    using SignedIn = CompactSignIn::SignedIn;
    // What the floating chat's widget can ask of the manager.
    using FloatingChatActions = FloatingChatController::Actions;

    struct Services {
        ScreenProvider *screens = nullptr; // required
        UserDefaults *defaults = nullptr; // required
        NotificationCenter *notifications = nullptr; // required
        Clock *clock = nullptr; // required
        Scheduler *scheduler = nullptr; // required
        WindowSurfaces *surfaces = nullptr; // required (other applications' windows)
        qint64 ownPid = 0;
        std::function<std::optional<QString>()> loadAccessToken;
        EmployeeChatSelection *employees = nullptr; // unset: a selection of the run
        // The windows; each unset one is not available.
        std::function<std::unique_ptr<ManagedWindow>(std::function<void()> captureScreenContext)> makeDesktopWindow;
        std::function<std::unique_ptr<ManagedWindow>(const QRectF &frame, std::function<void()> onClose)> makeChatHub;
        CompactSignIn::MakePanel makeSignInPanel;
        DebugPanels::MakeScreenContextPanel makeScreenContextDebugPanel;
        DebugPanels::MakeHoverOverlay makeHoverOverlay;
        DebugPanels::MakeHoverInfoPanel makeHoverInfoPanel;
        std::function<std::shared_ptr<FloatingChatPanel>(FloatingChatActions)> makeFloatingChatPanel;
        std::function<std::shared_ptr<TrashPanel>(const QRectF &frame)> makeTrashPanel;
    };

    using Edge = floatingchatgeometry::Edge;
    using DragSample = FloatingChatDrag::DragSample;

    static constexpr QSizeF kDesktopSize{1280, 800};
    static constexpr QSizeF kDesktopMinimumSize{1040, 680};

    explicit WindowManager(Services services, QObject *parent = nullptr);
    ~WindowManager() override;

    void setViewModel(ContentViewModel *viewModel) { m_viewModel = viewModel; }
    // The account's windows arrive after the manager is made.
    void setDesktopWindowFactory(decltype(Services::makeDesktopWindow) make)
    {
        m_s.makeDesktopWindow = std::move(make);
    }
    void setSignInPanelFactory(CompactSignIn::MakePanel make) { m_signIn.setFactory(std::move(make)); }
    ContentViewModel *viewModel() const { return m_viewModel; }
    void setScreenContextTool(ScreenContextTool *tool)
    {
        m_screenContext = tool;
        m_debugPanels.setScreenContextTool(tool);
    }
    void setScreenContextDebugPanelFactory(DebugPanels::MakeScreenContextPanel make)
    {
        m_debugPanels.setScreenContextPanelFactory(std::move(make));
    }
    void setHoverInspectorTool(HoverInspectorTool *tool) { m_debugPanels.setHoverInspectorTool(tool); }
    void setHoverInspectorFactories(DebugPanels::MakeHoverOverlay overlay, DebugPanels::MakeHoverInfoPanel info)
    {
        m_debugPanels.setHoverInspectorFactories(std::move(overlay), std::move(info));
    }

    // ---- windows -----------------------------------------------------------
    void showMainWindow() override;
    bool isMainWindowVisible() const;
    void showChatHub();
    void showCompactSignIn(const QString &message, SignedIn onSignedIn);
    void keepWindowOnScreen(ManagedWindow &window);
    void closeAllWindows();
    // The window system's screens changed.
    void screensChanged();
    // Only a screen's work area changed (a panel came, went or grew): the
    // desktop window is fitted again; nothing else is touched, so a take's
    // surfaces stay as they are.
    void workAreaChanged();

    bool windowShouldClose(ManagedWindow &window) override;
    void windowWillClose(ManagedWindow &window) override;

    ManagedWindow *mainDesktopWindow() const { return m_desktop.get(); }
    ManagedWindow *chatHubWindow() const { return m_chatHub.get(); }
    SignInPanelHandle *signInPanel() const { return m_signIn.panel(); }
    bool isWatchingSignIn() const { return m_signIn.isWatching(); }

    // ---- debugging panels ----------------------------------------------------
    void showScreenContextDebug() { m_debugPanels.showScreenContextDebug(); }
    void hideScreenContextDebug() { m_debugPanels.hideScreenContextDebug(); } // "showDebugWindow" turned false
    void showHoverInspector() { m_debugPanels.showHoverInspector(); }
    void closeHoverInspector() { m_debugPanels.closeHoverInspector(); }
    ManagedWindow *screenContextDebugWindow() const { return m_debugPanels.screenContextPanel(); }
    ManagedWindow *hoverInspectorOverlayPanel() const { return m_debugPanels.hoverOverlay(); }
    ManagedWindow *hoverInspectorInfoPanel() const { return m_debugPanels.hoverInfoPanel(); }

    // ---- floating chat -------------------------------------------------------
    void showFloatingChat(const std::optional<QString> &employeeId) { m_chat.show(employeeId); }
    void closeFloatingChat() { m_chat.close(); }
    void setFloatingChatMode(FloatingChatMode mode) { m_chat.setMode(mode); }
    void popFloatingChatIntoMain() { m_chat.popIntoMain(); }
    void startFloatingChatVoiceCall() { m_chat.startVoiceCall(); }

    void handleFloatingChatPotentialDrag() { m_chat.drag().handlePotentialDrag(); }
    void handleFloatingChatDragStart() { m_chat.drag().handleDragStart(); }
    void handleFloatingChatDragEnd(QPointF point) { m_chat.drag().handleDragEnd(point); }
    QPointF floatingChatDragVelocity() const { return m_chat.drag().dragVelocity(); }
    void showFloatingChatTrash() { m_chat.drag().showTrash(); }
    void hideFloatingChatTrash() { m_chat.drag().hideTrash(); }
    void startFloatingChatTrashTracker() { m_chat.drag().startTracker(); }
    void floatingChatTrackerTick() { m_chat.drag().trackerTick(); }
    void settleFloatingChat(QPointF velocity) { m_chat.drag().settle(velocity); }
    void animateFloatingChat(const QRectF &target, QPointF velocity) { m_chat.drag().animate(target, velocity); }
    static QRectF floatingChatTargetFrame(const QRectF &frame, const QRectF &visible, QPointF velocity)
    {
        return floatingchatgeometry::restingFrame(frame, visible, velocity);
    }
    static QPointF collapsedOrigin(const QRectF &frame, const std::optional<QRectF> &visible)
    {
        return floatingchatgeometry::collapsedOrigin(frame, visible);
    }
    static QPointF trashCentre(const QRectF &trashFrame) { return floatingchatgeometry::trashCentre(trashFrame); }

    FloatingChatPanel *floatingChatPanel() const { return m_chat.panel(); }
    DesktopSidebarController &desktopSidebar() { return m_chat.sidebar(); }
    SpringFrameAnimator *floatingChatSpringAnimator() const { return m_chat.drag().springAnimator(); }
    TrashPanel *floatingChatTrashPanel() const { return m_chat.drag().trashPanel(); }
    bool floatingChatTrashIsActive() const { return m_chat.drag().trashIsActive(); }
    bool isTrackingFloatingChat() const { return m_chat.drag().isTracking(); }
    int floatingChatTrackerTickCount() const { return m_chat.drag().trackerTickCount(); }
    const QVector<DragSample> &floatingChatDragSamples() const { return m_chat.drag().samples(); }
    EmployeeChatSelection &employees() { return *m_employees; }

private:
    void fitDesktopToWorkArea();
    // The floating chat's host.
    bool canOpenFloatingChat() const override { return bool(m_viewModel); }
    QList<ManagedWindow *> ownWindows() const override;

    Services m_s;
    std::unique_ptr<EmployeeChatSelection> m_ownEmployees;
    EmployeeChatSelection *m_employees = nullptr;
    QPointer<ContentViewModel> m_viewModel;
    ScreenContextTool *m_screenContext = nullptr;

    std::unique_ptr<ManagedWindow> m_desktop;
    std::unique_ptr<ManagedWindow> m_chatHub;
    // Declared after the windows, so the parts go before them.
    CompactSignIn m_signIn;
    DebugPanels m_debugPanels;
    FloatingChatController m_chat;
};
