#include "clipboard/core/ProjectsStore.h"

#include "foundation/SessionCredentialStore.h"

#include "platform/UserDefaults.h"

ProjectsStore::ProjectsStore(QObject *parent) : QObject(parent) {}

ProjectsStore &ProjectsStore::shared()
{
    static ProjectsStore *instance = new ProjectsStore;
    return *instance;
}

void ProjectsStore::updateAvailability()
{
    const bool connected = UserDefaults::standard().boolValue(QStringLiteral("is_connected_to_webapp"));
    const std::optional<QString> token = SessionCredentialStore::loadAccessToken();
    const bool available = connected && token && !token->isEmpty();
    if (available == m_available)
        return;
    m_available = available;
    Q_EMIT availabilityChanged(available);
}
