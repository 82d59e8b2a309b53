#pragma once
// Opens the application's own large windows and its panels for the other
// subsystems: the desktop window, the Chat Hub, the compact sign-in panel, the
// two debugging panels and the floating chat (docked as a sidebar, or an edge
// bubble that can be dragged, thrown to an edge or dropped on a trash target).
// The desktop and Chat Hub windows are made on the first request and kept;
// their close command hides them. Panels are made when needed and dropped
// when they close.
//
// The windows themselves come from factories (the widget layer, or memory
// ones in tests); a missing factory makes that window "not available": the
// request is logged and nothing opens. Frames are in ScreenProvider's y-up
// space. Main thread only; timers on the injected Scheduler.

#include "floatingbar/DebugTools.h"
#include "floatingbar/DesktopSidebarController.h"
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
struct VantorixConnectSession;

class WindowManager : public QObject, public WindowDelegate {
    Q_OBJECT
public:
    using SignedIn = std::function<void(const VantorixConnectSession &)>;

    // What the floating chat's widget can ask of the manager.
    struct FloatingChatActions {
        std::function<void()> onClose;
        std::function<void()> onPopIntoMain;
        std::function<void()> onStartVoice;
        std::function<void(FloatingChatMode)> onModeChange;
        std::function<void()> onDragEnd;
    };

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
        std::function<std::shared_ptr<SignInPanelHandle>(const QString &message, SignedIn onSignedIn,
                                                         std::function<void(SignInPanelHandle *)> onClosed)>
            makeSignInPanel;
        std::function<std::unique_ptr<ManagedWindow>(ScreenContextTool &)> makeScreenContextDebugPanel;
        std::function<std::unique_ptr<ManagedWindow>(HoverInspectorTool &, const QRectF &screenFrame)> makeHoverOverlay;
        std::function<std::unique_ptr<ManagedWindow>(HoverInspectorTool &)> makeHoverInfoPanel;
        std::function<std::shared_ptr<FloatingChatPanel>(FloatingChatActions)> makeFloatingChatPanel;
        std::function<std::shared_ptr<TrashPanel>(const QRectF &frame)> makeTrashPanel;
    };

    enum class Edge { Left, Right, Top, Bottom };

    static constexpr QSizeF kDesktopSize{1280, 800};
    static constexpr double kBubble = 72;
    static constexpr double kEdgeMargin = 6;
    static constexpr int kCollapseMs = 280;
    static constexpr qint64 kTrackerMs = 16;
    static constexpr double kSampleWindow = 0.25;
    static constexpr double kVelocityWindow = 0.12;
    static constexpr double kTrashRadius = 70;
    static constexpr double kThrowSpeed = 200;
    static constexpr qint64 kCaptureDelayMs = 500;

    explicit WindowManager(Services services, QObject *parent = nullptr);
    ~WindowManager() override;

    void setViewModel(ContentViewModel *viewModel) { m_viewModel = viewModel; }
    // The account's windows arrive after the manager is made.
    void setDesktopWindowFactory(decltype(Services::makeDesktopWindow) make)
    {
        m_s.makeDesktopWindow = std::move(make);
    }
    void setSignInPanelFactory(decltype(Services::makeSignInPanel) make) { m_s.makeSignInPanel = std::move(make); }
    ContentViewModel *viewModel() const { return m_viewModel; }
    void setScreenContextTool(ScreenContextTool *tool) { m_screenContext = tool; }
    void setHoverInspectorTool(HoverInspectorTool *tool) { m_hoverInspector = tool; }
    void setHoverInspectorFactories(decltype(Services::makeHoverOverlay) overlay,
                                    decltype(Services::makeHoverInfoPanel) info)
    {
        m_s.makeHoverOverlay = std::move(overlay);
        m_s.makeHoverInfoPanel = std::move(info);
    }

    // ---- windows -----------------------------------------------------------
    void showMainWindow();
    bool isMainWindowVisible() const;
    void showChatHub();
    void showCompactSignIn(const QString &message, SignedIn onSignedIn);
    void keepWindowOnScreen(ManagedWindow &window);
    void closeAllWindows();
    // The window system's screens changed.
    void screensChanged();

    bool windowShouldClose(ManagedWindow &window) override;
    void windowWillClose(ManagedWindow &window) override;

    ManagedWindow *mainDesktopWindow() const { return m_desktop.get(); }
    ManagedWindow *chatHubWindow() const { return m_chatHub.get(); }
    SignInPanelHandle *signInPanel() const { return m_signInPanel.get(); }
    bool isWatchingSignIn() const { return bool(m_signInWatch); }

    // ---- debugging panels ----------------------------------------------------
    void showScreenContextDebug();
    void hideScreenContextDebug(); // the shell's "showDebugWindow" turned false
    void showHoverInspector();
    void closeHoverInspector();
    ManagedWindow *screenContextDebugWindow() const { return m_screenContextPanel.get(); }
    ManagedWindow *hoverInspectorOverlayPanel() const { return m_hoverOverlay.get(); }
    ManagedWindow *hoverInspectorInfoPanel() const { return m_hoverInfo.get(); }

    // ---- floating chat -------------------------------------------------------
    void showFloatingChat(const std::optional<QString> &employeeId);
    void closeFloatingChat();
    void setFloatingChatMode(FloatingChatMode mode);
    void popFloatingChatIntoMain();
    void startFloatingChatVoiceCall();

    void handleFloatingChatPotentialDrag();
    void handleFloatingChatDragStart();
    void handleFloatingChatDragEnd(QPointF point);
    QPointF floatingChatDragVelocity() const;
    void showFloatingChatTrash();
    void hideFloatingChatTrash();
    void startFloatingChatTrashTracker();
    void floatingChatTrackerTick();
    void settleFloatingChat(QPointF velocity);
    static QRectF floatingChatTargetFrame(const QRectF &frame, const QRectF &visible, QPointF velocity);
    static QPointF collapsedOrigin(const QRectF &frame, const std::optional<QRectF> &visible);
    void animateFloatingChat(const QRectF &target, QPointF velocity);

    FloatingChatPanel *floatingChatPanel() const { return m_chatPanel.get(); }
    DesktopSidebarController &desktopSidebar() { return m_sidebar; }
    SpringFrameAnimator *floatingChatSpringAnimator() const { return m_spring; }
    TrashPanel *floatingChatTrashPanel() const { return m_trash.get(); }
    bool floatingChatTrashIsActive() const { return m_trashActive; }
    bool isTrackingFloatingChat() const { return m_trackerRunning; }
    int floatingChatTrackerTickCount() const { return m_trackerTicks; }
    struct DragSample {
        double time;
        QPointF origin;
    };
    const QVector<DragSample> &floatingChatDragSamples() const { return m_samples; }
    EmployeeChatSelection &employees() { return *m_employees; }

    static QPointF trashCentre(const QRectF &trashFrame);

private:
    void log(const QString &line) const;
    std::optional<ScreenInfo> screenOf(const QRectF &frame) const;
    std::optional<ScreenInfo> windowScreen(const QRectF &frame) const; // its screen, else the main one
    std::optional<ScreenInfo> primaryDisplay() const;
    double mediaTime() const;
    void observeFloatingChatNotifications();
    void stopSpring();
    void stopTracker();
    void scheduleTrackerTick();
    void reframeHoverOverlay();
    void dropLater(std::unique_ptr<ManagedWindow> window);

    Services m_s;
    std::unique_ptr<EmployeeChatSelection> m_ownEmployees;
    EmployeeChatSelection *m_employees = nullptr;
    QPointer<ContentViewModel> m_viewModel;
    ScreenContextTool *m_screenContext = nullptr;
    HoverInspectorTool *m_hoverInspector = nullptr;

    std::shared_ptr<SignInPanelHandle> m_signInPanel;
    QList<std::shared_ptr<SignInPanelHandle>> m_closingPanels;
    QMetaObject::Connection m_signInWatch;
    std::unique_ptr<ManagedWindow> m_desktop;
    std::unique_ptr<ManagedWindow> m_chatHub;
    std::unique_ptr<ManagedWindow> m_screenContextPanel;
    std::unique_ptr<ManagedWindow> m_hoverOverlay;
    std::unique_ptr<ManagedWindow> m_hoverInfo;
    std::unique_ptr<QObject> m_hoverCloseObserver;
    bool m_hoverScreenObserver = false;
    Scheduler::TimerId m_pendingCapture = 0;

    std::shared_ptr<FloatingChatPanel> m_chatPanel;
    DesktopSidebarController m_sidebar;
    QPointer<SpringFrameAnimator> m_spring;
    std::shared_ptr<TrashPanel> m_trash;
    bool m_trashActive = false;
    Scheduler::TimerId m_tracker = 0;
    bool m_trackerRunning = false;
    QVector<DragSample> m_samples;
    int m_trackerTicks = 0;
};
