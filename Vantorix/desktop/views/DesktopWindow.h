#pragma once
// The desktop window. While nobody is signed in (no e-mail, the connected flag
// off, or no access token) it shows the sign-in page and leaves it as soon as
// all three are there; a signed-in user who has not completed the onboarding
// sees the onboarding; everyone else sees the sidebar beside the selected
// page, or the settings page alone. Each page is made by the entry its
// feature added to the window's pages (desktop/views/DesktopPages.h); a page
// nobody provides reads "This page is not available.". The program's
// navigation (desktop/DesktopNavigation.h) opens pages with their requests.
//
// The window has no title bar: its own close, minimise and full-screen
// buttons sit 14 pt from its top-left corner, and a press on its background,
// where no control takes it, moves it. Ctrl+W hides it like the close
// button; Ctrl+, opens Settings; Ctrl+Q quits the program. Hiding keeps the window, its frame, page
// and state for the next showing.

#include "api/SignInRecords.h"
#include "desktop/DesktopShellModel.h"
#include "desktop/views/DesktopPages.h"

#include <QPointer>
#include "chat/AIEmployee.h"

#include <QWidget>
#include <functional>
#include <map>
#include <optional>

class FocusRingOverlay;
class AccountProfileStore;
class DesktopNavigation;
class DesktopPageArea;
class ContentViewModel;
class EmployeeChatStore;
class NotificationCenter;
class PlanStore;
class QStackedLayout;
class QVBoxLayout;
class SidebarView;
class UserDefaults;
class VoiceHotkeyStore;
class WindowSurfaces;
class WindowTrafficLights;

class DesktopWindow : public QWidget {
    Q_OBJECT
public:
    using Layer = DesktopShellModel::Layer;

    struct Deps {
        ContentViewModel *viewModel = nullptr;
        UserDefaults *defaults = nullptr;
        PlanStore *plan = nullptr;
        NotificationCenter *notifications = nullptr;
        Scheduler *scheduler = nullptr;
        AccountProfileStore *profile = nullptr;
        VoiceHotkeyStore *hotkeys = nullptr;
        EmployeeChatStore *chatStore = nullptr; // the AI employees; none: no employees
        std::function<void()> addEmployee; // the sidebar's "New agent"; none: not available
        // The sidebar's employee rows as the chat views draw them (SidebarView::Deps).
        std::function<QWidget *(const AIEmployee &, bool, std::function<void()>, QWidget *)> makeEmployeeRow;
        WindowSurfaces *surfaces = nullptr; // hands background drags to the window manager
        std::function<std::optional<QString>()> accessToken;
        // The shell's work with the service; userEmail and accessToken are
        // filled in from the fields above.
        DesktopShellModel::Roles roles;
        // The layers, made when shown.
        std::function<QWidget *(std::function<void(const VantorixConnectSession &)> onSignedIn)> makeLoginView;
        std::function<QWidget *(std::function<void()> onFinished)> makeOnboarding;
        // The pages by tab, as the features added them.
        DesktopPages pages;
        // The program's navigation; the window's shell attaches to it (none:
        // the window is reached only by its own controls).
        DesktopNavigation *navigation = nullptr;
        // After a sign-in here: the socket in full mode, reconnected.
        std::function<void()> reconnectFullMode;
        std::function<void()> signOut;
        // Ctrl+Q: quits the program, as the status menu's Quit does (none: the key does nothing).
        std::function<void()> quit;
        std::function<void(const QString &path)> openWebPage;
        std::function<QString()> staffAddress;
    };

    explicit DesktopWindow(Deps deps, QWidget *parent = nullptr);
    ~DesktopWindow() override;

    DesktopShellModel &model() { return *m_model; }
    Layer layer() const { return m_model->layer(); }
    bool isConnected() const { return m_model->isConnected(); }
    bool showOnboarding() const { return m_model->showOnboarding(); }
    void select(AppTab tab) { m_model->select(tab); }
    // The settings page's "Reset Onboarding".
    void resetOnboarding() { m_model->resetOnboarding(); }
    // A sign-in ended with this session; the fallback e-mail is the one the
    // sign-in view knew.
    void completeSignIn(const VantorixConnectSession &session, const QString &fallbackEmail = QString());
    // The shown layer's page, or the selected tab's page.
    QWidget *currentPage() const { return m_current; }
    SidebarView *sidebar() const { return m_sidebar; }
    WindowTrafficLights *trafficLights() const;
    // The window's content is shown: the onboarding flag is read again and
    // waiting page requests are served.
    void contentShown();
    static QString notAvailableText() { return QStringLiteral("This page is not available."); }
    // What shows the keyboard's focus on controls that do not draw it.
    FocusRingOverlay *focusRing() const { return m_focusRing; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void update_();
    void showLayerPage(Layer layer);
    void showTabPage(AppTab tab);
    // A request the navigation brought: to the page's entry; a page made per
    // showing that is shown now is made again, a kept one shown again.
    void pageRequested(AppTab tab, const PageRequest &request);
    void setCurrent(QWidget *page, QVBoxLayout *host);
    void setCurrentTabPage(QWidget *page);
    // Hides the page shown until now and deletes it unless it is kept.
    void retireCurrent();
    bool isKept(const QWidget *page) const;
    QWidget *notAvailable();
    PageActions pageActions();
    void placeTrafficLights();

    Deps m_deps;
    DesktopShellModel *m_model = nullptr;
    QStackedLayout *m_layers = nullptr;
    QWidget *m_main = nullptr;
    QWidget *m_layerHost = nullptr;
    QVBoxLayout *m_layerLayout = nullptr;
    DesktopPageArea *m_pageArea = nullptr;
    SidebarView *m_sidebar = nullptr;
    WindowTrafficLights *m_closeOnlyLights = nullptr;
    WindowTrafficLights *m_lights = nullptr;
    QWidget *m_current = nullptr;
    std::optional<Layer> m_shownLayer;
    std::optional<AppTab> m_shownTab;
    // The pages kept by tab (see DesktopPage::kept), shown again rather than made again.
    std::map<AppTab, QPointer<QWidget>> m_keptPages;
    FocusRingOverlay *m_focusRing = nullptr;
};
