#pragma once
// A test's access-token store and session manager over its memory settings
// and secrets, as the program's wiring makes its ones, telling a notification
// centre of their own (nothing of the test listens to it unless it connects
// there). No machine identity (the device identifier is a random one, kept in
// the settings), no contacts upload and no projects store to re-check.

#include "foundation/SessionCredentialStore.h"
#include "foundation/VantorixSessionManager.h"

#include "platform/NotificationCenter.h"
#include "platform/Platform.h"
#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"
#include "platform/memory/MemorySecretStore.h"

struct MemorySession {
    explicit MemorySession(platform::MemoryServices &platform)
        : credentials([&platform]() -> SecretStore & { return platform.secrets(); },
                      [&platform]() -> UserDefaults & { return platform.defaults(); }),
          manager(
              {[&platform]() -> UserDefaults & { return platform.defaults(); }, credentials, {}, notifications, {}, {}})
    {}
    MemorySession(const MemorySession &) = delete;
    MemorySession &operator=(const MemorySession &) = delete;

    NotificationCenter notifications;
    SessionCredentialStore credentials;
    VantorixSessionManager manager;
};
