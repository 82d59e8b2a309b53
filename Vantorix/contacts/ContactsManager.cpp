#include "contacts/ContactsManager.h"

#include "contacts/ContactRecords.h"
#include "contacts/ContactUploads.h"
#include "contacts/PhoneLink.h"
#include "foundation/FileLog.h"
#include "foundation/VantorixSessionManager.h"
#include "platform/UriLauncher.h"

#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

ContactsManager::ContactsManager(Collaborators c, QObject *parent) : QObject(parent), m_c(std::move(c))
{
    startRead(Ask::Contacts);
}

ContactsManager::~ContactsManager()
{
    // The worker reads the provider, which may go with this object's owner.
    m_running.waitForFinished();
}

bool ContactsManager::isAuthenticated() const
{
    return m_c.isAuthenticated && m_c.isAuthenticated();
}

void ContactsManager::refresh()
{
    startRead(Ask::Contacts);
}

void ContactsManager::fetchContacts()
{
    if (!hasPermission())
        return;
    startRead(Ask::Contacts);
}

void ContactsManager::requestPermission()
{
    startRead(Ask::Consent);
}

void ContactsManager::startRead(Ask ask)
{
    const quint64 generation = ++m_generation;
    setLoading(true);
    ContactsProvider *provider = &m_c.provider;
    QPointer<ContactsManager> self(this);
    m_running = QtConcurrent::run(QThreadPool::globalInstance(), [provider, ask, generation, self] {
        ReadResult result;
        result.status = provider->authorizationStatus();
        if (ask == Ask::Consent && result.status == Status::NotDetermined) {
            provider->requestAccess([](bool, const QString &) {});
            result.status = provider->authorizationStatus();
        }
        if (result.status == Status::Authorized) {
            result.fetched = provider->fetchContacts();
            result.records = contactrecords::fromAddressBook(result.fetched->contacts);
        }
        // The object is only read on its own thread; a gone one takes nothing.
        QMetaObject::invokeMethod(
            QThreadPool::globalInstance(),
            [self, generation, result] {
                if (self)
                    self->published(generation, result);
            },
            Qt::QueuedConnection);
    });
}

void ContactsManager::published(quint64 generation, const ReadResult &result)
{
    if (generation != m_generation)
        return; // a later read (or a change of access) took over
    m_statusKnown = true;
    setStatus(result.status);
    if (!result.fetched) {
        // Without access the list goes; an empty one is not published again.
        setContacts({});
        setLoading(false);
        Q_EMIT readFinished();
        return;
    }
    const bool failed = !result.fetched->ok();
    if (failed)
        verboseLog(QStringLiteral("[ContactsManager] Error fetching contacts: %1").arg(*result.fetched->error));
    setContacts(result.records);
    setLoading(false);
    Q_EMIT readFinished();
    if (failed) {
        verboseLog(
            QStringLiteral("[ContactsManager] The address book was read only in part, skipping the upload check"));
        return;
    }
    uploadContactsIfNeeded();
}

QList<ContactInfo> ContactsManager::searchContacts(const QString &query) const
{
    return contactrecords::search(m_contacts, query);
}

void ContactsManager::uploadContactsIfNeeded()
{
    if (!hasPermission()) {
        verboseLog(QStringLiteral("[ContactsManager] No contacts permission, skipping upload check"));
        return;
    }
    if (!isAuthenticated()) {
        verboseLog(QStringLiteral("[ContactsManager] User not authenticated, skipping contact upload"));
        return;
    }
    if (m_contacts.isEmpty()) {
        verboseLog(QStringLiteral("[ContactsManager] No contacts to upload"));
        return;
    }
    const QList<ContactInfo> withNumbers = VantorixSessionManager::contactsWithPhoneNumbers(m_contacts);
    if (withNumbers.isEmpty()) {
        verboseLog(QStringLiteral("[ContactsManager] No contacts with phone numbers to upload"));
        return;
    }
    if (m_c.uploads.isCurrent(withNumbers)) {
        verboseLog(QStringLiteral("[ContactsManager] Contacts already synced for current contact set, skipping"));
        return;
    }
    verboseLog(QStringLiteral("[ContactsManager] Starting automatic contact upload..."));
    uploadContacts();
}

void ContactsManager::uploadContacts()
{
    const QList<ContactInfo> withNumbers = VantorixSessionManager::contactsWithPhoneNumbers(m_contacts);
    if (!hasPermission() || withNumbers.isEmpty() || !isAuthenticated()) {
        verboseLog(QStringLiteral(
            "[ContactsManager] Cannot upload contacts: missing permission, empty contacts, or not authenticated"));
        return;
    }
    if (m_uploading) {
        verboseLog(QStringLiteral("[ContactsManager] Upload already in progress"));
        return;
    }
    setUploading(true);
    QPointer<ContactsManager> self(this);
    const bool sent = m_c.uploads.upload(withNumbers, [self](const ContactUploads::Outcome &outcome) {
        if (!self)
            return;
        if (outcome.response) {
            const ContactSyncResponse &r = *outcome.response;
            verboseLog(QStringLiteral("[ContactsManager] Contacts sync finished: %1 uploaded, %2 skipped, %3 total")
                           .arg(r.uploaded)
                           .arg(r.skipped)
                           .arg(r.total));
        } else {
            verboseLog(QStringLiteral("[ContactsManager] Failed to sync contacts: %1").arg(outcome.error));
        }
        if (outcome.leftOut > 0)
            verboseLog(QStringLiteral("[ContactsManager] %1 contacts were not sent: a name or number too long, "
                                      "or more than %2 contacts")
                           .arg(outcome.leftOut)
                           .arg(ContactUploads::kMostContacts));
        self->m_notSent = outcome.leftOut;
        self->setUploading(false);
        Q_EMIT self->uploadFinished(outcome.response.has_value());
    });
    if (!sent)
        verboseLog(QStringLiteral("[ContactsManager] The same contact set is being uploaded already, waiting for it"));
}

void ContactsManager::callPhoneNumber(const QString &phoneNumber)
{
    const std::optional<QUrl> url = phonelink::telUrl(phoneNumber);
    if (!url)
        return;
    m_c.launcher.launch(*url, this, [](bool, const QString &) {});
}

void ContactsManager::setStatus(Status status)
{
    if (m_status == status)
        return;
    const bool had = hasPermission();
    m_status = status;
    Q_EMIT authorizationStatusChanged();
    if (had != hasPermission())
        Q_EMIT hasPermissionChanged();
}

void ContactsManager::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    Q_EMIT isLoadingChanged();
}

void ContactsManager::setUploading(bool uploading)
{
    if (m_uploading == uploading)
        return;
    m_uploading = uploading;
    Q_EMIT isUploadingChanged();
}

void ContactsManager::setContacts(QList<ContactInfo> contacts)
{
    if (contacts.isEmpty() && m_contacts.isEmpty())
        return;
    m_contacts = std::move(contacts);
    Q_EMIT contactsChanged();
}

#include "moc_ContactsManager.cpp"
