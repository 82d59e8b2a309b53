#include "platform/Platform.h"

#include "platform/Clock.h"
#include "platform/ContactsProvider.h"
#include "platform/MachineIdentity.h"
#include "platform/Paths.h"
#include "platform/SecretStore.h"
#include "platform/CachingSecretStore.h"
#include "platform/UserDefaults.h"
#include "platform/Permissions.h"
#include "platform/PrivacySettings.h"
#include "platform/UrlOpener.h"
#include "platform/linux/LinuxContactsProvider.h"
#include "platform/linux/LinuxPermissions.h"
#include "platform/linux/LinuxPrivacySettings.h"
#include "platform/linux/XdgUrlOpener.h"
#include "platform/linux/LinuxMachineIdentity.h"
#include "platform/linux/LinuxSecretStore.h"
#include "platform/memory/MemoryContactsProvider.h"
#include "platform/memory/MemoryPermissions.h"
#include "platform/memory/MemoryPrivacySettings.h"
#include "platform/memory/MemorySecretStore.h"
#include "platform/memory/MemoryUrlOpener.h"

#include <QUuid>

namespace platform {

QString standardDefaultsPath()
{
    return Paths::preferences() + QStringLiteral("/standard.json");
}

namespace {

// The system clock and Qt's timers, with the given stores.
void installServices(SecretStore &secrets, MachineIdentity &identity, ContactsProvider &contacts,
                     std::shared_ptr<UserDefaults> defaults)
{
    static SystemClock clock;
    static QtScheduler scheduler;
    SecretStore::installShared(&secrets);
    MachineIdentity::installShared(&identity);
    ContactsProvider::installShared(&contacts);
    Clock::installShared(&clock);
    Scheduler::installShared(&scheduler);
    UserDefaults::installStandard(std::move(defaults));
}

} // namespace

void installLinuxServices()
{
    // The keyring is asked once per item; key presses read the token from memory.
    static LinuxSecretStore keyring;
    static CachingSecretStore secrets(keyring);
    static LinuxMachineIdentity identity;
    static LinuxContactsProvider contacts;
    installServices(secrets, identity, contacts,
                    std::make_shared<UserDefaults>(standardDefaultsPath(), QStringLiteral("standard")));
    static XdgUrlOpener opener;
    static LinuxPrivacySettings privacySettings;
    UrlOpener::installShared(&opener);
    PrivacySettings::installShared(&privacySettings);
    // A QObject: made on first install, on the thread that installs (the main thread).
    static LinuxPermissions *permissions = new LinuxPermissions;
    Permissions::installShared(permissions);
}

void installMemoryServices()
{
    static MemorySecretStore secrets;
    static MemoryMachineIdentity identity(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    static MemoryContactsProvider contacts(ContactsProvider::AuthorizationStatus::Restricted);
    installServices(secrets, identity, contacts, std::make_shared<UserDefaults>());
    static MemoryUrlOpener opener;
    static MemoryPrivacySettings privacySettings;
    UrlOpener::installShared(&opener);
    PrivacySettings::installShared(&privacySettings);
    static MemoryPermissions *permissions = new MemoryPermissions;
    permissions->microphone = Permissions::Status::Authorized;
    Permissions::installShared(permissions);
}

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
