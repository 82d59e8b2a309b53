#pragma once
// Chooses the platform services at start-up.
//
//   platform::linuxServices()     the application: Secret Service, settings in
//                                 Paths::preferences()/standard.json with suites
//                                 beside it, the system clock and Qt's timers;
//                                 and its layers: the machine identity from the
//                                 machine id, the address book, the permissions,
//                                 the desktop's settings program, xdg-open and
//                                 the desktop's notifications
//   platform::headlessServices()  headless runs: settings and secrets in memory;
//                                 an identity of the run's own, nothing asked of
//                                 the user, nothing opened or shown
//
// Nothing is installed anywhere: the program's AppServices is made over what
// these return and hands each service to the objects that need it.
//
// Tests use platform::MemoryServices (target vantorix_platform_memory): fresh
// memory settings and secrets and a manual clock, for the test's own objects
// and its AppServices.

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

// The platform's layers besides the core services; none (null) is
// "not available" where they are used.
struct Layers {
    MachineIdentity *identity = nullptr;
    ContactsProvider *contacts = nullptr;
    Permissions *permissions = nullptr;
    PrivacySettings *privacySettings = nullptr;
    UrlOpener *urlOpener = nullptr;
    UserNotificationCenter *notifications = nullptr;
};

// The core services every run has, and its layers. Not owned: each lives for
// the whole process (or, from MemoryServices, for the fixture).
struct Services {
    // The standard settings suite (named suites are opened beside it).
    std::shared_ptr<UserDefaults> defaults;
    SecretStore *secrets = nullptr;
    Clock *clock = nullptr;
    Scheduler *scheduler = nullptr;
    Layers layers;
};

// The layers and the secret store are made at the first call (the Linux ones
// on the thread that calls, the main thread); each call opens the settings
// suite anew (from the file, for the Linux services).
Services linuxServices();
Services headlessServices();

// The file of the standard settings suite under linuxServices().
QString standardDefaultsPath();

// Memory settings and secrets and a manual clock (also the scheduler), for a
// test's own objects and its AppServices.
class MemoryServices {
public:
    MemoryServices();
    ~MemoryServices();
    MemoryServices(const MemoryServices &) = delete;
    MemoryServices &operator=(const MemoryServices &) = delete;

    UserDefaults &defaults() { return *m_defaults; }
    MemorySecretStore &secrets() { return *m_secrets; }
    ManualClock &clock() { return *m_clock; }
    // These as a run's services, with the given layers.
    Services services(Layers layers = {});

private:
    std::shared_ptr<UserDefaults> m_defaults;
    std::unique_ptr<MemorySecretStore> m_secrets;
    std::unique_ptr<ManualClock> m_clock;
};

} // namespace platform
