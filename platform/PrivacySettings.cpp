#include "platform/PrivacySettings.h"

#include "platform/InstalledInstance.h"

namespace {
UnavailablePrivacySettings g_unavailablePrivacySettings;
}

PrivacySettings &PrivacySettings::shared()
{
    PrivacySettings *p = installedInstance<PrivacySettings>().load();
    return p ? *p : g_unavailablePrivacySettings;
}

void PrivacySettings::installShared(PrivacySettings *instance)
{
    installedInstance<PrivacySettings>().store(instance);
}
