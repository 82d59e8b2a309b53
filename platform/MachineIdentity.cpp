#include "platform/MachineIdentity.h"

#include <atomic>

namespace {
std::atomic<MachineIdentity *> g_identity{nullptr};
}

MachineIdentity &MachineIdentity::shared()
{
    static MemoryMachineIdentity none;
    MachineIdentity *m = g_identity.load();
    return m ? *m : none;
}

void MachineIdentity::installShared(MachineIdentity *identity)
{
    g_identity.store(identity);
}
