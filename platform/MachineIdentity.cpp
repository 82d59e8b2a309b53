#include "platform/MachineIdentity.h"

#include <atomic>

namespace {
std::atomic<MachineIdentity *> g_identity{nullptr};

// Until the wiring installs one: a machine without an identifier.
class UnknownMachine : public MachineIdentity {
public:
    std::optional<QString> platformUUID() override { return std::nullopt; }
};
} // namespace

MachineIdentity &MachineIdentity::shared()
{
    static UnknownMachine none;
    MachineIdentity *m = g_identity.load();
    return m ? *m : none;
}

void MachineIdentity::installShared(MachineIdentity *identity)
{
    g_identity.store(identity);
}
