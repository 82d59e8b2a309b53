#include "platform/linux/LinuxContactsProvider.h"

#include "platform/PlatformLogging.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>

#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString kAddressBookModuleName = QStringLiteral("vantorix_address_book.so");
constexpr int kAddressBookBusTimeoutMs = 3000;

QString addressBookModuleRefusal(const QString &file)
{
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0)
        return QStringLiteral("%1: cannot be read").arg(file);
    if (st.st_uid != ::geteuid() && st.st_uid != 0)
        return QStringLiteral("%1: refused, another user owns it").arg(file);
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return QStringLiteral("%1: refused, other users can write it").arg(file);
    return {};
}
} // namespace

LinuxContactsProvider::LinuxContactsProvider(QStringList moduleFiles) : m_files(std::move(moduleFiles)) {}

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
    std::lock_guard lock(m_mutex);
    if (m_tried)
        return m_book.get();
    m_tried = true;
    QStringList reasons;
    for (const QString &file : m_files) {
        if (!QFileInfo::exists(file)) {
            reasons << QStringLiteral("%1: no such file").arg(file);
            continue;
        }
        if (const QString refused = addressBookModuleRefusal(file); !refused.isEmpty()) {
            reasons << refused;
            continue;
        }
        QLibrary library(file);
        if (!library.load()) {
            reasons << library.errorString();
            continue;
        }
        const auto factory = reinterpret_cast<Factory>(library.resolve(kFactorySymbol));
        if (!factory) {
            reasons << QStringLiteral("%1: no %2 in it").arg(file, QLatin1String(kFactorySymbol));
            continue;
        }
        m_book.reset(factory());
        if (m_book)
            return m_book.get();
        reasons << QStringLiteral("%1: made no address book").arg(file);
    }
    m_loadError = reasons.isEmpty() ? QStringLiteral("no module file given") : reasons.join(QStringLiteral("; "));
    qCWarning(lcPlatform).noquote() << "[LinuxContactsProvider] the address book is not available:" << m_loadError;
    return nullptr;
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
