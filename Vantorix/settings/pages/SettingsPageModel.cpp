#include "settings/pages/SettingsPageModel.h"

#include "platform/UserDefaults.h"

SettingsPageModel::SettingsPageModel(UserDefaults &defaults, QObject *parent)
    : QObject(parent), m_defaults(defaults), m_pane(settingspane::stored(defaults))
{}

void SettingsPageModel::selectPane(SettingsPane pane)
{
    settingspane::store(m_defaults, pane);
    if (pane == m_pane)
        return;
    m_pane = pane;
    Q_EMIT paneChanged(pane);
}

void SettingsPageModel::store(UserDefaults &defaults, const SettingsRequest &request)
{
    settingspane::store(defaults, request.pane);
}

#include "moc_SettingsPageModel.cpp"
