#pragma once
// The desktop window. While nobody is signed in (no e-mail, the connected flag
// off, or no access token) it shows the sign-in page and leaves it as soon as
// all three are there; a signed-in user who has not completed the onboarding
// sees the onboarding; everyone else sees the pages: the upgrade page and the
// settings' permissions pane, with the plan label in the sidebar.
//
// "VantorixOpenUpgradePage" (and the process-wide request flag, for a request
// made before the window existed) selects the upgrade page.
//
// The window has no title bar (the window manager's BorderlessMainWindow);
// a press on its background, where no control takes it, moves it.

#include "api/SignInRecords.h"

#include <QWidget>
#include <functional>
#include <optional>

class ContentViewModel;
class NotificationCenter;
class PlanStore;
class UserDefaults;
class QLabel;
class QStackedLayout;

class DesktopWindow : public QWidget {
    Q_OBJECT
public:
    enum class Page { SignIn, Onboarding, Upgrade, Permissions };

    struct Deps {
        ContentViewModel *viewModel = nullptr;
        UserDefaults *defaults = nullptr;
        PlanStore *plan = nullptr;
        NotificationCenter *notifications = nullptr;
        std::function<std::optional<QString>()> accessToken;
        // The pages, made when shown.
        std::function<QWidget *(std::function<void(const VantorixConnectSession &)> onSignedIn)> makeLoginView;
        std::function<QWidget *(std::function<void()> onFinished)> makeOnboarding;
        std::function<QWidget *(std::function<void()> onBack)> makeUpgradePage;
        std::function<QWidget *()> makePermissionsPane;
        // After an e-mail sign-in here: the socket in full mode, reconnected.
        std::function<void()> reconnectFullMode;
    };

    explicit DesktopWindow(Deps deps, QWidget *parent = nullptr);

    Page page() const { return m_page; }
    bool isConnected() const;
    bool showOnboarding() const { return m_showOnboarding; }
    // The settings page's "Reset Onboarding".
    void resetOnboarding();
    void selectPage(Page page);
    void completeSignIn(const VantorixConnectSession &session);
    QString planLabel() const;
    QWidget *currentPage() const { return m_current; }
    // The window's content is shown: the onboarding flag is read again and a
    // pending upgrade request is served.
    void contentShown();

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void update_();
    void showPage(Page page);

    Deps m_deps;
    Page m_page = Page::SignIn;
    bool m_showOnboarding = false;
    Page m_selected = Page::Permissions;
    QStackedLayout *m_stack = nullptr;
    QWidget *m_current = nullptr;
    QWidget *m_sidebar = nullptr;
    QLabel *m_planLabel = nullptr;
};
