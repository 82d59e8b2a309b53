#pragma once
// The address book of a Linux desktop: its address book service, when the
// session bus has it ("org.gnome.evolution.dataserver.Sources5", running or
// startable). Without it the status is Restricted and a read fails.
//
// The service's libraries are many, so the reading is a module
// (vantorix_address_book.so, linux/EdsAddressBook) loaded at the first read
// from beside the program only, never a file another user owns or can write.
//
// The status asks the bus once (ListActivatableNames, NameHasOwner) and keeps
// the answer; it may wait on the bus, so call it off the main thread, as a
// read. A desktop asks no one's consent for its address book: the program's
// own consent is contacts/ContactsAccess, over this.

#include "platform/ContactsProvider.h"
#include "platform/linux/ModuleLoader.h"

#include <QStringList>
#include <memory>
#include <mutex>
#include <optional>

class LinuxContactsProvider : public ContactsProvider {
public:
    static constexpr const char *kFactorySymbol = "vantorix_make_address_book";
    using Factory = ContactsProvider *(*)();
    static inline const QString kServiceName = QStringLiteral("org.gnome.evolution.dataserver.Sources5");

    explicit LinuxContactsProvider(QStringList moduleFiles = defaultModuleFiles());
    ~LinuxContactsProvider() override;

    AuthorizationStatus authorizationStatus() const override;
    void requestAccess(AccessCompletion completion) override;
    FetchResult fetchContacts() override;

    static QStringList defaultModuleFiles();
    static QString unavailableMessage();
    // Whether the session bus has the service, asked now.
    static bool serviceOnTheBus();

private:
    ContactsProvider *loaded();

    mutable std::mutex m_mutex;
    mutable std::optional<bool> m_available;
    std::unique_ptr<ContactsProvider> m_book;
    ModuleLoader m_module;
};
