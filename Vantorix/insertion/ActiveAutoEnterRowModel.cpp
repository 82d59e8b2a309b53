#include "insertion/ActiveAutoEnterRowModel.h"

#include "insertion/ActiveAutoEnterTarget.h"
#include "screencontext/core/NormalizedHost.h"

#include "insertion/AppSettings.h"

ActiveAutoEnterRowModel::ActiveAutoEnterRowModel(ActiveAutoEnterTarget &target, AppSettings &settings, QObject *parent)
    : QObject(parent), m_target(target), m_settings(settings)
{
    connect(&target, &ActiveAutoEnterTarget::changed, this, &ActiveAutoEnterRowModel::changed);
    connect(&settings, &AppSettings::autoSubmitEnabledChanged, this, &ActiveAutoEnterRowModel::changed);
    connect(&settings, &AppSettings::autoSubmitAppNamesChanged, this, &ActiveAutoEnterRowModel::changed);
    connect(&settings, &AppSettings::autoSubmitSitesChanged, this, &ActiveAutoEnterRowModel::changed);
}

std::optional<QString> ActiveAutoEnterRowModel::appName() const
{
    if (!m_target.app() || m_target.app()->name.isEmpty())
        return std::nullopt;
    return m_target.app()->name;
}

bool ActiveAutoEnterRowModel::isVisible() const
{
    return appName().has_value();
}

bool ActiveAutoEnterRowModel::hasSite() const
{
    return m_target.site().has_value();
}

std::optional<QString> ActiveAutoEnterRowModel::site() const
{
    return m_target.site();
}

QString ActiveAutoEnterRowModel::title() const
{
    return m_target.site() ? *m_target.site() : appName().value_or(QString());
}

QString ActiveAutoEnterRowModel::iconName() const
{
    return m_target.app() ? m_target.app()->desktopId : QString();
}

int ActiveAutoEnterRowModel::scope() const
{
    if (!m_settings.autoSubmitEnabled())
        return Off;
    if (AppSettings::containsApp(appName(), m_settings.autoSubmitAppNames()))
        return EntireApplication;
    const std::optional<QString> host = normalizedHost(m_target.site());
    if (!host)
        return Off;
    return m_settings.autoSubmitSites().contains(*host) ? ThisDomain : Off;
}

void ActiveAutoEnterRowModel::setScope(int scope)
{
    const std::optional<QString> name = appName();
    if (!name)
        return;
    m_settings.setAutoSubmitForApp(scope == EntireApplication, name);
    if (m_target.site())
        m_settings.setAutoSubmitForSiteOf(scope == ThisDomain, m_target.site());
    if (scope != Off) {
        m_settings.setAutoSubmitEnabled(true);
        m_settings.save();
    }
}

std::optional<QString> ActiveAutoEnterRowModel::limitKey() const
{
    const int s = scope();
    if (s == EntireApplication || (s == Off && !m_target.site())) {
        const std::optional<QString> folded = AppSettings::foldedAppKey(appName());
        return folded ? std::optional<QString>(AppSettings::kAppKeyPrefix + *folded) : std::nullopt;
    }
    const std::optional<QString> host = normalizedHost(m_target.site());
    return host ? std::optional<QString>(AppSettings::kSiteKeyPrefix + *host) : std::nullopt;
}

#include "moc_ActiveAutoEnterRowModel.cpp"
