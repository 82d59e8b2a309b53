#include "platform/Permissions.h"

#include "platform/memory/MemoryPermissions.h"

#include <atomic>

namespace {
std::atomic<Permissions *> g_shared{nullptr};
}

Permissions &Permissions::shared()
{
    static MemoryPermissions *fallback = new MemoryPermissions;
    Permissions *p = g_shared.load();
    return p ? *p : *fallback;
}

void Permissions::installShared(Permissions *instance) { g_shared.store(instance); }
