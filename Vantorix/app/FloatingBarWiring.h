#pragma once
// The take surfaces on the application's services: the bar status, the
// notification cards (which also show the dictation view model's toasts), the
// notch island, the screen glow and the floating bar. With a widget
// application they get their windows; without one (the command-line take,
// headless runs) the same controllers run on panels that only record, so the
// status, cards and phases still follow every take.
//
// Other subsystems reach the status and the cards through this object: the
// hot keys call status->setKeyReleased(), the insertion side
// status->beginInsertion()/endInsertion()/flash(), posters cards->post().
//
// The window manager (windowManager) opens the desktop window, the Chat Hub,
// the compact sign-in panel and the floating chat; the shell drives it through
// windowManagerRole(). Its desktop window and sign-in panel are the account's
// windows that the application with a GUI makes (attachAccount()); until they
// exist, and without a widget application, they are "not available".

#include <QObject>
#include <functional>
#include <memory>

class AppServices;
class CardSurfaceFactory;
class CompactNotificationController;
class DrawnOutlines;
class ContentViewModel;
class DictationPermissions;
class EmployeeChatSelection;
class Navigation;
class UserDefaults;
class FloatingBarController;
class FloatingBarFocusCoordinator;
class FloatingBarHaptics;
class FloatingBarStatus;
class HotkeyManager;
class MotionPreference;
class NotchIslandController;
class RecordingWindow;
class ScreenGlowController;
class ChatHubView;
class ScreenProvider;
class ToastCardPresenter;
class WindowManager;
class WindowSurfaces;

namespace shellroles {
class WindowManager;
}

namespace wiring {

class AccountShell;
class AccountWindows;
class HoverInspectorWiring;

// What the surfaces ask of the rest of the application; each left unset is
// "not available": the click is logged and nothing opens.
struct FloatingSurfaceHooks {
    std::function<void()> showSignInPrompt;
    // Ends the long active recording mode.
    std::function<void()> stopActiveRecordingMode;
    // The permissions the bar and the hover inspector show (none: nothing to ask for).
    DictationPermissions *permissions = nullptr;
    // The floating chat's employee (none: a selection of the run).
    EmployeeChatSelection *employees = nullptr;
    // The cards' panels where no widget application runs (not owned; none:
    // panels that keep only their state).
    CardSurfaceFactory *windowlessCards = nullptr;
    // The Chat Hub's content and the floating chat's conversation (none: the hub lists nobody, the chat has no thread).
    std::function<ChatHubView *(std::function<void()> onClose, WindowSurfaces *surfaces)> makeChatHubContent;
    std::function<QWidget *()> makeFloatingConversation;
};

class FloatingSurfaces {
public:
    FloatingSurfaces(ContentViewModel &viewModel, AppServices &app, FloatingSurfaceHooks hooks = {});
    ~FloatingSurfaces();
    FloatingSurfaces(const FloatingSurfaces &) = delete;
    FloatingSurfaces &operator=(const FloatingSurfaces &) = delete;

    bool hasWindows() const { return m_windows; }
    // Shows the bar (at launch and at the start of every take).
    void showBar();
    // Screens were added, removed or changed.
    void screensChanged();
    // The dictation key's release while the take's tail is still recorded.
    void followKeyRelease(HotkeyManager *manager);
    // The account and its windows for the window manager: windows() answers
    // the account's windows when they exist (read at each request); once.
    void attachAccount(AccountShell &account, std::function<AccountWindows *()> windows);
    // Replaces the hooks given at construction; empty ones fall back to the
    // window manager (the sign-in prompt) or are "not available".
    void setHooks(FloatingSurfaceHooks hooks);
    // The pages the bar's and the island's clicks open (the upgrade page, the
    // permissions pane); none: "not available".
    void setNavigation(Navigation &navigation) { m_navigation = &navigation; }
    // The window manager as the application delegate's role.
    shellroles::WindowManager &windowManagerRole();

    // The program's screens and window surfaces (AppServices).
    ScreenProvider *screens = nullptr;
    // The desktop's wish for less motion (cards and glow animate without time).
    std::unique_ptr<MotionPreference> motion;
    WindowSurfaces *surfaces = nullptr;
    // Every window's outline without a compositing manager (with windows only).
    std::unique_ptr<DrawnOutlines> outlines;
    std::unique_ptr<FloatingBarStatus> status;
    std::unique_ptr<FloatingBarFocusCoordinator> focus;
    std::unique_ptr<FloatingBarHaptics> haptics;
    std::unique_ptr<CardSurfaceFactory> cardSurfaces;
    std::unique_ptr<CompactNotificationController> cards;
    std::unique_ptr<ToastCardPresenter> toasts;
    std::unique_ptr<NotchIslandController> island;
    std::unique_ptr<ScreenGlowController> glow;
    std::unique_ptr<FloatingBarController> barController;
    std::unique_ptr<RecordingWindow> bar; // with windows only
    std::unique_ptr<WindowManager> windowManager;
    // The hover inspector the window manager shows ("ToggleHoverInspector").
    std::unique_ptr<HoverInspectorWiring> hoverInspector;

private:
    void showSignInPrompt();
    void openPermissionsSettings();
    void openUpgradePage();

    bool m_windows = false;
    UserDefaults &m_defaults;
    FloatingSurfaceHooks m_hooks;
    AccountShell *m_account = nullptr;
    Navigation *m_navigation = nullptr;
    std::function<AccountWindows *()> m_accountWindows;
    std::unique_ptr<shellroles::WindowManager> m_windowManagerRole;
    std::unique_ptr<QObject> m_context;
};

} // namespace wiring
