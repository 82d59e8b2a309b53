#include "platform/Platform.h"

#include "platform/Clock.h"
#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"
#include "platform/memory/MemorySecretStore.h"

namespace platform {

MemoryServices::MemoryServices()
    : m_defaults(std::make_shared<UserDefaults>()), m_secrets(std::make_unique<MemorySecretStore>()),
      m_clock(std::make_unique<ManualClock>()), m_previousDefaults(UserDefaults::standardShared()),
      m_previousSecrets(&SecretStore::shared()), m_previousClock(&Clock::shared()),
      m_previousScheduler(&Scheduler::shared())
{
    UserDefaults::installStandard(m_defaults);
    SecretStore::installShared(m_secrets.get());
    Clock::installShared(m_clock.get());
    Scheduler::installShared(m_clock.get());
}

MemoryServices::~MemoryServices()
{
    UserDefaults::installStandard(m_previousDefaults);
    SecretStore::installShared(m_previousSecrets);
    Clock::installShared(m_previousClock);
    Scheduler::installShared(m_previousScheduler);
}

Services MemoryServices::services(Layers layers)
{
    return Services{m_defaults, m_secrets.get(), m_clock.get(), m_clock.get(), layers};
}

} // namespace platform
