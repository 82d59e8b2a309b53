#pragma once
// A test's session manager over the settings suite and secret store
// installed at the moment of each call, telling the default notification
// centre, as the program's wiring makes its one manager: a fixture that
// installs fresh memory services is followed. No machine identity (the device
// identifier is a random one, kept in the settings), no contacts upload and
// no projects store to re-check.

#include "foundation/VantorixSessionManager.h"

#include "support/InstalledCredentials.h"
#include "support/InstalledSettings.h"

#include "platform/NotificationCenter.h"

namespace testsupport {

inline VantorixSessionManager &installedSession()
{
    static VantorixSessionManager manager(
        {installedSettings, installedCredentials(), {}, NotificationCenter::defaultCenter(), {}, {}});
    return manager;
}

} // namespace testsupport
