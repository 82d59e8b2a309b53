#pragma once
// Chooses the platform services at start-up.
//
//   platform::installLinuxServices()   the application: Secret Service,
//                                      settings in Paths::preferences()/standard.json
//                                      with suites beside it, the system clock;
//                                      and its layers: the machine identity from
//                                      the machine id, the address book, the
//                                      permissions, the desktop's settings program,
//                                      xdg-open and the desktop's notifications
//   platform::installHeadlessServices() headless runs: settings and secrets in
//                                      memory; an identity of the run's own,
//                                      nothing asked of the user, nothing opened
//                                      or shown
//
// The settings suite, the secret store, the clock and the scheduler are
// installed (each class's installed instance); the other layers are returned,
// each made once for the whole process, and the program's AppServices is
// given them (AppServices::usePlatform): nothing asks for them by type.
//
// Tests use platform::MemoryServices (target vantorix_platform_memory), a fixture that installs fresh memory
// services and a manual clock for its lifetime and puts back what was
// installed before when it goes; a test gives its own layers to its AppServices.

#include <QString>
#include <memory>

class UserDefaults;
class SecretStore;
class Clock;
class Scheduler;
class MachineIdentity;
class ContactsProvider;
class Permissions;
class PrivacySettings;
class UrlOpener;
class UserNotificationCenter;
class MemorySecretStore;
class ManualClock;

namespace platform {

// The platform's layers besides the installed services; none (null) is
// "not available" where they are used.
struct Layers {
    MachineIdentity *identity = nullptr;
    ContactsProvider *contacts = nullptr;
    Permissions *permissions = nullptr;
    PrivacySettings *privacySettings = nullptr;
    UrlOpener *urlOpener = nullptr;
    UserNotificationCenter *notifications = nullptr;
};

// Each installs its services and returns its layers (made at the first call;
// the Linux ones on the thread that calls, the main thread).
Layers installLinuxServices();
Layers installHeadlessServices();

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

private:
    std::shared_ptr<UserDefaults> m_defaults;
    std::unique_ptr<MemorySecretStore> m_secrets;
    std::unique_ptr<ManualClock> m_clock;

    // What was installed before, put back on destruction.
    std::shared_ptr<UserDefaults> m_previousDefaults;
    SecretStore *m_previousSecrets;
    Clock *m_previousClock;
    Scheduler *m_previousScheduler;
};

} // namespace platform
