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
#include "platform/linux/FreedesktopNotificationCenter.h"
#include "platform/UserNotificationCenter.h"
#include "platform/memory/MemorySecretStore.h"

#include <QUuid>

namespace platform {

QString standardDefaultsPath()
{
    return Paths::preferences() + QStringLiteral("/standard.json");
}

namespace {

// The system clock and Qt's timers, with the given stores and layers.
Services systemServices(SecretStore &secrets, std::shared_ptr<UserDefaults> defaults, Layers layers)
{
    static SystemClock clock;
    static QtScheduler scheduler;
    return Services{std::move(defaults), &secrets, &clock, &scheduler, layers};
}

} // namespace

Services linuxServices()
{
    // The keyring is asked once per item; key presses read the token from memory.
    static LinuxSecretStore keyring;
    static CachingSecretStore secrets(keyring);
    static LinuxMachineIdentity identity;
    static LinuxContactsProvider contacts;
    static XdgUrlOpener opener;
    static LinuxPrivacySettings privacySettings;
    // QObjects: made on the first call, on the thread that calls (the main thread).
    static LinuxPermissions *permissions = new LinuxPermissions;
    static FreedesktopNotificationCenter *notifications = new FreedesktopNotificationCenter(
        QDBusConnection::sessionBus());
    return systemServices(secrets, std::make_shared<UserDefaults>(standardDefaultsPath(), QStringLiteral("standard")),
                          Layers{&identity, &contacts, permissions, &privacySettings, &opener, notifications});
}

namespace {

// A headless run's platform: nothing it does outlives it and it asks the user
// nothing. Its identity is its own, made at start; no address book is read.
class HeadlessIdentity : public MachineIdentity {
public:
    std::optional<QString> platformUUID() override { return m_uuid; }

private:
    QString m_uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
};

class HeadlessAddressBook : public ContactsProvider {
public:
    AuthorizationStatus authorizationStatus() const override { return AuthorizationStatus::Restricted; }
    void requestAccess(AccessCompletion completion) override
    {
        if (completion)
            completion(false, QStringLiteral("A headless run reads no address book."));
    }
    FetchResult fetchContacts() override { return {}; }
};

// The microphone is whatever the run is given (a file with --take); the rest
// cannot be granted.
class HeadlessPermissions : public NothingGranted {
public:
    Status microphoneStatus() const override { return Status::Authorized; }
    void requestMicrophoneAccess(Completion done) override
    {
        if (done)
            done(true);
    }
    Status contactsStatus() const override { return Status::Restricted; }
};

} // namespace

Services headlessServices()
{
    // The one memory form of the program: a headless run keeps its secrets in memory.
    static MemorySecretStore secrets;
    static HeadlessIdentity identity;
    static HeadlessAddressBook contacts;
    static UnavailableUrlOpener opener;
    static UnavailablePrivacySettings privacySettings;
    static HeadlessPermissions *permissions = new HeadlessPermissions;
    // A headless run shows no desktop notification.
    static UnavailableUserNotificationCenter notifications;
    return systemServices(secrets, std::make_shared<UserDefaults>(),
                          Layers{&identity, &contacts, permissions, &privacySettings, &opener, &notifications});
}

} // namespace platform
