#include "clipboard/core/ProjectsStore.h"

#include "foundation/FoundationSettings.h"

#include "platform/UserDefaults.h"

ProjectsStore::ProjectsStore(std::function<UserDefaults &()> settings,
                             std::function<std::optional<QString>()> accessToken, QObject *parent)
    : QObject(parent), m_settings(std::move(settings)), m_accessToken(std::move(accessToken))
{}

void ProjectsStore::updateAvailability()
{
    const bool connected = m_settings().boolValue(foundationsettings::kIsConnectedToWebapp.name);
    const std::optional<QString> token = m_accessToken();
    const bool available = connected && token && !token->isEmpty();
    if (available == m_available)
        return;
    m_available = available;
    Q_EMIT availabilityChanged(available);
}

#include "moc_ProjectsStore.cpp"
