#include "platform/linux/LinuxContactsProvider.h"

#include "platform/PlatformLogging.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QFileInfo>
#include <QLibrary>

namespace {
const QString kAddressBookModuleName = QStringLiteral("vantorix_address_book.so");
constexpr int kAddressBookBusTimeoutMs = 3000;
} // namespace

LinuxContactsProvider::LinuxContactsProvider(QStringList moduleFiles)
    : m_module(std::move(moduleFiles), QStringLiteral("[LinuxContactsProvider]"),
               QStringLiteral("the address book is not available:"),
               [this](QLibrary &library, const QString &file) -> QString {
                   const auto factory = reinterpret_cast<Factory>(library.resolve(kFactorySymbol));
                   if (!factory)
                       return QStringLiteral("%1: no %2 in it").arg(file, QLatin1String(kFactorySymbol));
                   m_book.reset(factory());
                   return m_book ? QString() : QStringLiteral("%1: made no address book").arg(file);
               })
{}

// The module stays loaded for the rest of the run (its code may be on a stack).
LinuxContactsProvider::~LinuxContactsProvider() = default;

QStringList LinuxContactsProvider::defaultModuleFiles()
{
    QStringList files;
    if (QCoreApplication::instance())
        files << QCoreApplication::applicationDirPath() + QLatin1Char('/') + kAddressBookModuleName;
    return files;
}

QString LinuxContactsProvider::unavailableMessage()
{
    return QStringLiteral("No address book is available on this system");
}

bool LinuxContactsProvider::serviceOnTheBus()
{
    // Without a session bus to name, the bus library would try to start one
    // (and wait for it): there is no address book service then.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (runtime.isEmpty() || !QFileInfo::exists(runtime + QStringLiteral("/bus")))
            return false;
    }
    // A connection of this call's own: the check runs on whichever worker asks.
    const QString name = QStringLiteral("vantorix-address-book-check");
    bool found = false;
    {
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
        if (bus.isConnected()) {
            QDBusMessage owned = QDBusMessage::createMethodCall(
                QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
            owned << kServiceName;
            const QDBusReply<bool> hasOwner = bus.call(owned, QDBus::Block, kAddressBookBusTimeoutMs);
            found = hasOwner.isValid() && hasOwner.value();
            if (!found) {
                QDBusMessage names = QDBusMessage::createMethodCall(
                    QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                    QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListActivatableNames"));
                const QDBusReply<QStringList> activatable = bus.call(names, QDBus::Block, kAddressBookBusTimeoutMs);
                found = activatable.isValid() && activatable.value().contains(kServiceName);
            }
        }
    }
    QDBusConnection::disconnectFromBus(name);
    return found;
}

ContactsProvider::AuthorizationStatus LinuxContactsProvider::authorizationStatus() const
{
    std::lock_guard lock(m_mutex);
    if (!m_available)
        m_available = serviceOnTheBus();
    return *m_available ? AuthorizationStatus::Authorized : AuthorizationStatus::Restricted;
}

void LinuxContactsProvider::requestAccess(AccessCompletion completion)
{
    const bool available = authorizationStatus() == AuthorizationStatus::Authorized;
    if (completion)
        completion(available, available ? QString() : unavailableMessage());
}

ContactsProvider *LinuxContactsProvider::loaded()
{
    // The module's check makes the book when it loads.
    return m_module.library() ? m_book.get() : nullptr;
}

ContactsProvider::FetchResult LinuxContactsProvider::fetchContacts()
{
    if (authorizationStatus() != AuthorizationStatus::Authorized)
        return {{}, unavailableMessage()};
    ContactsProvider *book = loaded();
    if (!book)
        return {{}, unavailableMessage()};
    return book->fetchContacts();
}
