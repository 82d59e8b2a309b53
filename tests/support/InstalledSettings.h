#pragma once
// The settings suite installed at the moment of each call, as the program's
// wiring gives it to its one REST client, socket service, runtime-config
// manager and unsent-take store: a test that installs a fresh suite later is
// followed, as the program's own instances follow it.

#include "platform/UserDefaults.h"

namespace testsupport {

inline UserDefaults &installedSettings()
{
    return UserDefaults::standard();
}

} // namespace testsupport
