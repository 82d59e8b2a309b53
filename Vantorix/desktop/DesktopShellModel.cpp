#include "desktop/DesktopShellModel.h"

#include "desktop/DesktopSettings.h"

#include "foundation/FoundationSettings.h"

#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

#include <QPointer>

DesktopShellModel::DesktopShellModel(UserDefaults &defaults, NotificationCenter &notifications, Scheduler &scheduler,
                                     Roles roles, QObject *parent)
    : QObject(parent), m_defaults(defaults), m_notifications(notifications), m_scheduler(scheduler),
      m_roles(std::move(roles))
{
    m_showOnboarding = !settings::read(m_defaults, foundationsettings::kHasCompletedOnboarding);
    m_lastLayer = layer();
    observe();
}

DesktopShellModel::~DesktopShellModel()
{
    cancelTokenRefresh();
}

bool DesktopShellModel::isConnected() const
{
    const QString email = m_roles.userEmail ? m_roles.userEmail() : QString();
    const auto token = m_roles.accessToken ? m_roles.accessToken() : std::nullopt;
    return !email.isEmpty() && settings::read(m_defaults, foundationsettings::kIsConnectedToWebapp) && token
        && !token->isEmpty();
}

DesktopShellModel::Layer DesktopShellModel::layer() const
{
    if (!isConnected())
        return Layer::SignIn;
    if (m_showOnboarding)
        return Layer::Onboarding;
    return Layer::Main;
}

void DesktopShellModel::accountChanged()
{
    const Layer now = layer();
    if (now == m_lastLayer)
        return;
    m_lastLayer = now;
    Q_EMIT layerChanged();
}

void DesktopShellModel::select(AppTab tab)
{
    const AppTab previous = m_selected;
    if (tab == previous)
        return;
    const auto isAside = [](AppTab t) { return t == AppTab::Settings || t == AppTab::Upgrade; };
    if (isAside(tab) && !isAside(previous))
        m_beforeSettings = previous;
    if (previous == AppTab::History && tab != AppTab::Settings)
        m_historyFilter.reset();
    m_selected = tab;
    Q_EMIT selectedTabChanged(previous, tab);
    if (tab == AppTab::Dictionary) {
        if (m_roles.refreshShortcutSuggestions)
            m_roles.refreshShortcutSuggestions();
    } else if (tab == AppTab::Home) {
        refreshStats();
    }
}

void DesktopShellModel::open(AppTab tab, const PageRequest &request)
{
    Q_EMIT pageRequested(tab, request);
    select(tab);
}

void DesktopShellModel::closeSettings()
{
    select(m_beforeSettings);
}

void DesktopShellModel::openApplicationHistory(const QString &application)
{
    m_historyFilter = application;
    select(AppTab::History);
}

void DesktopShellModel::openSettingsPane(const QString &pane)
{
    settings::write(m_defaults, desktopsettings::kSettingsPane, pane);
    select(AppTab::Settings);
}

void DesktopShellModel::resetOnboarding()
{
    m_defaults.remove(foundationsettings::kHasCompletedOnboarding.name);
    m_showOnboarding = true;
    accountChanged();
}

void DesktopShellModel::finishOnboarding()
{
    m_showOnboarding = false;
    accountChanged();
}

void DesktopShellModel::setFullScreen(bool fullScreen)
{
    if (fullScreen == m_fullScreen)
        return;
    m_fullScreen = fullScreen;
    Q_EMIT fullScreenChanged(fullScreen);
}

void DesktopShellModel::appear()
{
    m_showOnboarding = !settings::read(m_defaults, foundationsettings::kHasCompletedOnboarding);
    accountChanged();
    if (isConnected()) {
        loadDictionary();
        refreshStats();
    }
    if (m_roles.reconnectOnAppear)
        m_roles.reconnectOnAppear();
    scheduleTokenRefresh();
}

void DesktopShellModel::disappear()
{
    cancelTokenRefresh();
}

void DesktopShellModel::loadDictionary()
{
    if (!settings::read(m_defaults, foundationsettings::kIsConnectedToWebapp))
        return;
    if (m_roles.loadDictionary)
        m_roles.loadDictionary();
}

void DesktopShellModel::refreshStats()
{
    if (settings::read(m_defaults, foundationsettings::kUseLocalServer)
        || !settings::read(m_defaults, foundationsettings::kIsConnectedToWebapp) || m_refreshingStats
        || !m_roles.fetchStats)
        return;
    m_refreshingStats = true;
    QPointer<DesktopShellModel> self(this);
    m_roles.fetchStats([self] {
        if (self)
            self->m_refreshingStats = false;
    });
}

void DesktopShellModel::scheduleTokenRefresh()
{
    cancelTokenRefresh();
    m_timer = m_scheduler.schedule(kTokenRefreshIntervalMs, this, [this] {
        m_timer = 0;
        const auto token = m_roles.accessToken ? m_roles.accessToken() : std::nullopt;
        if (token && !token->isEmpty() && m_roles.periodicTokenRefresh)
            m_roles.periodicTokenRefresh();
        scheduleTokenRefresh();
    });
}

void DesktopShellModel::cancelTokenRefresh()
{
    if (m_timer)
        m_scheduler.cancel(m_timer);
    m_timer = 0;
}

void DesktopShellModel::observe()
{
    m_notifications.observe(kDictionaryChanged, this, [this] { loadDictionary(); });
    m_notifications.observe(foundationsettings::kLocalServerModeChanged, this, [this] {
        if (!isConnected())
            return;
        loadDictionary();
        refreshStats();
    });
}

#include "moc_DesktopShellModel.cpp"
