#include "platform/Platform.h"

#include "platform/Clock.h"
#include "platform/ContactsProvider.h"
#include "platform/memory/MemoryMachineIdentity.h"
#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"
#include "platform/memory/MemoryContactsProvider.h"
#include "platform/memory/MemorySecretStore.h"

namespace platform {

MemoryServices::MemoryServices()
    : m_defaults(std::make_shared<UserDefaults>()), m_secrets(std::make_unique<MemorySecretStore>()),
      m_clock(std::make_unique<ManualClock>()),
      m_identity(std::make_unique<MemoryMachineIdentity>(QStringLiteral("00000000-0000-4000-8000-000000000001"))),
      m_contacts(std::make_unique<MemoryContactsProvider>()), m_previousDefaults(UserDefaults::standardShared()),
      m_previousSecrets(&SecretStore::shared()), m_previousClock(&Clock::shared()),
      m_previousScheduler(&Scheduler::shared()), m_previousIdentity(&MachineIdentity::shared()),
      m_previousContacts(&ContactsProvider::shared())
{
    UserDefaults::installStandard(m_defaults);
    SecretStore::installShared(m_secrets.get());
    Clock::installShared(m_clock.get());
    Scheduler::installShared(m_clock.get());
    MachineIdentity::installShared(m_identity.get());
    ContactsProvider::installShared(m_contacts.get());
}

MemoryServices::~MemoryServices()
{
    UserDefaults::installStandard(m_previousDefaults);
    SecretStore::installShared(m_previousSecrets);
    Clock::installShared(m_previousClock);
    Scheduler::installShared(m_previousScheduler);
    MachineIdentity::installShared(m_previousIdentity);
    ContactsProvider::installShared(m_previousContacts);
}

} // namespace platform
