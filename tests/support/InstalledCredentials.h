#pragma once
// The access-token store over the secret store and settings suite installed at
// the moment of each call, as the program's wiring makes its one store: a test
// that installs fresh memory services is followed.

#include "foundation/SessionCredentialStore.h"

#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"

namespace testsupport {

inline SessionCredentialStore &installedCredentials()
{
    static SessionCredentialStore store([]() -> SecretStore & { return SecretStore::shared(); },
                                        []() -> UserDefaults & { return UserDefaults::standard(); });
    return store;
}

} // namespace testsupport
