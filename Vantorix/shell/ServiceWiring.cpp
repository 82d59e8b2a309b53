#include "shell/ServiceWiring.h"

#include "api/APIService.h"
#include "clipboard/core/ProjectsStore.h"
#include "foundation/VantorixSessionManager.h"

#include "Platform.h"
#include "UserDefaults.h"

#include <QString>

namespace wiring {

void installServices(bool headless)
{
    if (headless)
        platform::installMemoryServices();
    else
        platform::installLinuxServices();

    VantorixSessionManager::setProjectsAvailabilityRefresher(
        [] { ProjectsStore::shared().updateAvailability(); });
    VantorixSessionManager::setContactsUploader(
        [](QList<ContactInfo> contacts) { return APIService::shared().uploadContacts(std::move(contacts)); });
}

void useLocalServer(const QString &origin)
{
    UserDefaults &defaults = UserDefaults::standard();
    defaults.setBool("useLocalServer", true);
    if (!origin.isEmpty())
        defaults.setString("localNodeURL", origin);
}

}
