#include "platform/Platform.h"

#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "platform/memory/MemorySecretStore.h"

namespace platform {

MemoryServices::MemoryServices()
    : m_defaults(std::make_shared<UserDefaults>()), m_secrets(std::make_unique<MemorySecretStore>()),
      m_clock(std::make_unique<ManualClock>())
{}

MemoryServices::~MemoryServices() = default;

Services MemoryServices::services(Layers layers)
{
    return Services{m_defaults, m_secrets.get(), m_clock.get(), m_clock.get(), layers};
}

} // namespace platform
