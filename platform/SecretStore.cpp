#include "platform/SecretStore.h"
#include "platform/memory/MemorySecretStore.h"

#include "platform/InstalledInstance.h"

SecretStore &SecretStore::shared()
{
    SecretStore *s = installedInstance<SecretStore>().load();
    if (!s) {
        // Until the wiring installs the real store, secrets stay in memory.
        static MemorySecretStore fallback;
        SecretStore *expected = nullptr;
        installedInstance<SecretStore>().compare_exchange_strong(expected, &fallback);
        s = installedInstance<SecretStore>().load();
    }
    return *s;
}

void SecretStore::installShared(SecretStore *store)
{
    installedInstance<SecretStore>().store(store);
}

int SecretStore::statusCode(Status s)
{
    // Numbers in the manner of the keychain's status codes, for log lines.
    switch (s) {
    case Status::Ok:
        return 0;
    case Status::NotFound:
        return -25300;
    case Status::Duplicate:
        return -25299;
    case Status::Error:
        return -25293;
    }
    return -1;
}
