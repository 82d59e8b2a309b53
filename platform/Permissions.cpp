#include "platform/Permissions.h"

#include "platform/memory/MemoryPermissions.h"

#include "platform/InstalledInstance.h"

Permissions &Permissions::shared()
{
    static MemoryPermissions *fallback = new MemoryPermissions;
    Permissions *p = installedInstance<Permissions>().load();
    return p ? *p : *fallback;
}

void Permissions::installShared(Permissions *instance)
{
    installedInstance<Permissions>().store(instance);
}

#include "moc_Permissions.cpp"
