#pragma once
// Chooses the platform services at start-up.
//
//   platform::installLinuxServices()   the application: Secret Service, machine
//                                      identity from the machine id, settings in
//                                      Paths::preferences()/standard.json with
//                                      suites beside it, the system clock
//   platform::installHeadlessServices() headless runs: settings and secrets in
//                                      memory, an identity of the run's own,
//                                      nothing asked of the user
//
// Tests use platform::MemoryServices (target vantorix_platform_memory), a fixture that installs fresh memory
// services and a manual clock for its lifetime and puts back what was
// installed before when it goes.

#include <QString>
#include <memory>

class UserDefaults;
class SecretStore;
class Clock;
class Scheduler;
class MachineIdentity;
class ContactsProvider;
class MemorySecretStore;
class MemoryMachineIdentity;
class MemoryContactsProvider;
class ManualClock;

namespace platform {

void installLinuxServices();
void installHeadlessServices();

// The file of the standard settings suite under installLinuxServices().
QString standardDefaultsPath();

class MemoryServices {
public:
    MemoryServices();
    ~MemoryServices();
    MemoryServices(const MemoryServices &) = delete;
    MemoryServices &operator=(const MemoryServices &) = delete;

    UserDefaults &defaults() { return *m_defaults; }
    MemorySecretStore &secrets() { return *m_secrets; }
    ManualClock &clock() { return *m_clock; }
    MemoryMachineIdentity &identity() { return *m_identity; }
    MemoryContactsProvider &contacts() { return *m_contacts; }

private:
    std::shared_ptr<UserDefaults> m_defaults;
    std::unique_ptr<MemorySecretStore> m_secrets;
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<MemoryMachineIdentity> m_identity;
    std::unique_ptr<MemoryContactsProvider> m_contacts;

    // What was installed before, put back on destruction.
    std::shared_ptr<UserDefaults> m_previousDefaults;
    SecretStore *m_previousSecrets;
    Clock *m_previousClock;
    Scheduler *m_previousScheduler;
    MachineIdentity *m_previousIdentity;
    ContactsProvider *m_previousContacts;
};

} // namespace platform
