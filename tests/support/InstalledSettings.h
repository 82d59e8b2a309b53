#pragma once
// The settings suite installed at the moment of each call, as the program's
// wiring gives it to its one REST client, socket service, runtime-config
// manager and unsent-take store: a test that installs a fresh suite later is
// followed, as the program's own instances follow it.

#include "platform/Clock.h"
#include "platform/Platform.h"
#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"

namespace testsupport {

inline UserDefaults &installedSettings()
{
    return UserDefaults::standard();
}

// FOLLOWING-INSTALLED: services that follow the installed instances at each
// call (none given); goes with the registries.
inline platform::Services followInstalled(platform::Layers layers = {})
{
    return platform::Services{{}, nullptr, nullptr, nullptr, layers};
}

} // namespace testsupport
