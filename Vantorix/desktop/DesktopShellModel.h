#pragma once
// The desktop window's own state and every decision about it: which layer
// shows (sign-in, onboarding, the pages), the selected page and the page to
// return to from Settings or Upgrade, the history filter, full screen, the
// pages opened through the program's navigation (desktop/Navigation.h), and
// the session renewal every 1800 s while the window is shown.
//
// The work that reaches the service is given as roles; a role left empty is
// a step that does not exist yet, and is skipped.

#include "desktop/AppTab.h"
#include "desktop/PageRequest.h"

#include "platform/Clock.h"
#include "platform/NotificationName.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class NotificationCenter;
class UserDefaults;

class DesktopShellModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool showOnboarding READ showOnboarding NOTIFY layerChanged)
    Q_PROPERTY(bool isFullScreen READ isFullScreen NOTIFY fullScreenChanged)
public:
    enum class Layer { SignIn, Onboarding, Main };

    // Posted (no object) by a page that added a word to the dictionary; the
    // window reloads its dictionary.
    static inline const notifications::Name<> kDictionaryChanged{QStringLiteral("VantorixDictionaryChanged")};

    struct Roles {
        // The signed-in e-mail ("" when none) and the stored access token.
        std::function<QString()> userEmail;
        std::function<std::optional<QString>()> accessToken;
        // The session renewed when the window shows, and every 1800 s.
        std::function<void()> reconnectOnAppear;
        std::function<void()> periodicTokenRefresh;
        std::function<void()> loadDictionary;
        std::function<void()> refreshShortcutSuggestions;
        // The usage figures; done() is called when the fetch ends, however.
        std::function<void(std::function<void()> done)> fetchStats;
    };

    static constexpr qint64 kTokenRefreshIntervalMs = 1800 * 1000;

    DesktopShellModel(UserDefaults &defaults, NotificationCenter &notifications, Scheduler &scheduler, Roles roles,
                      QObject *parent = nullptr);
    ~DesktopShellModel() override;

    // Signed in: an e-mail, the connected flag and a non-empty token.
    bool isConnected() const;
    Layer layer() const;

    AppTab selectedTab() const { return m_selected; }
    AppTab tabBeforeSettings() const { return m_beforeSettings; }
    std::optional<QString> historyAppFilter() const { return m_historyFilter; }
    bool showOnboarding() const { return m_showOnboarding; }
    bool isFullScreen() const { return m_fullScreen; }
    bool isRefreshingStats() const { return m_refreshingStats; }
    bool hasTokenRefreshTimer() const { return m_timer != 0; }

    void select(AppTab tab);
    // A page opened through the navigation: its request goes to the page
    // (pageRequested), then the tab is selected.
    void open(AppTab tab, const PageRequest &request);
    // Settings' close and Upgrade's back: the page before either.
    void closeSettings();
    void goHome() { select(AppTab::Home); }
    void openApplicationHistory(const QString &application);
    // Stores the pane the settings page opens at, then selects Settings.
    void openSettingsPane(const QString &pane);
    // The settings page's "Reset Onboarding": the onboarding covers the window at once.
    void resetOnboarding();
    void finishOnboarding();
    void setFullScreen(bool fullScreen);
    // The signed-in state changed: the layer is read again.
    void accountChanged();

    void appear();
    void disappear();
    void loadDictionary();
    void refreshStats();

Q_SIGNALS:
    void selectedTabChanged(AppTab previous, AppTab current);
    // Emitted before the tab is selected, also when it is selected already.
    void pageRequested(AppTab tab, const PageRequest &request);
    void layerChanged();
    void fullScreenChanged(bool fullScreen);

private:
    void observe();
    void scheduleTokenRefresh();
    void cancelTokenRefresh();

    UserDefaults &m_defaults;
    NotificationCenter &m_notifications;
    Scheduler &m_scheduler;
    Roles m_roles;
    AppTab m_selected = AppTab::Home;
    AppTab m_beforeSettings = AppTab::Home;
    std::optional<QString> m_historyFilter;
    bool m_showOnboarding = false;
    bool m_fullScreen = false;
    bool m_refreshingStats = false;
    Scheduler::TimerId m_timer = 0;
    Layer m_lastLayer = Layer::SignIn;
};
