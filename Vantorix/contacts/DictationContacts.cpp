#include "contacts/DictationContacts.h"

#include "contacts/ContactRecords.h"
#include "contacts/ContactUploads.h"
#include "contacts/PhoneLink.h"
#include "foundation/FileLog.h"
#include "foundation/FunctionCall.h"
#include "foundation/ToastType.h"
#include "foundation/VantorixSessionManager.h"
#include "pipeline/ContentViewModel.h"
#include "platform/ContactsProvider.h"
#include "platform/UriLauncher.h"

#include <QMetaObject>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace {
constexpr double kContactToastSeconds = 3.0;
constexpr double kCallToastSeconds = 5.0;
} // namespace

DictationContacts::DictationContacts(ContactsProvider &provider, ContactUploads &uploads, UriLauncher &launcher,
                                     QObject *parent)
    : QObject(parent), m_provider(provider), m_uploads(uploads), m_launcher(launcher)
{}

DictationContacts::~DictationContacts()
{
    m_running.waitForFinished();
}

void DictationContacts::attach(ContentViewModel &viewModel)
{
    m_vm = &viewModel;
    // Access taken back: a read still under way must not fill the list again.
    connect(&viewModel, &ContentViewModel::contactsPermissionGrantedChanged, this, [this] {
        if (m_vm && !m_vm->contactsPermissionGranted())
            ++m_generation;
    });
}

void DictationContacts::fetchContacts()
{
    if (!m_vm)
        return;
    const quint64 generation = ++m_generation;
    ContactsProvider *provider = &m_provider;
    QPointer<DictationContacts> self(this);
    m_running = QtConcurrent::run(QThreadPool::globalInstance(), [provider, generation, self] {
        ContactsProvider::FetchResult fetched = provider->fetchContacts();
        QList<ContactInfo> records = contactrecords::fromAddressBook(fetched.contacts);
        const std::optional<QString> error = fetched.error;
        QMetaObject::invokeMethod(
            QThreadPool::globalInstance(),
            [self, generation, records = std::move(records), error] {
                if (!self || !self->m_vm)
                    return;
                if (generation != self->m_generation || !self->m_vm->contactsPermissionGranted()) {
                    verboseLog(QStringLiteral("[ContentViewModel] Contacts access ended during the read, "
                                              "dropping what was read"));
                    Q_EMIT self->readFinished();
                    return;
                }
                if (error) {
                    verboseLog(QStringLiteral("[ContentViewModel] Error fetching contacts: %1").arg(*error));
                    self->m_vm->setContacts({});
                    Q_EMIT self->readFinished();
                    return;
                }
                self->m_vm->setContacts(records);
                verboseLog(QStringLiteral("[ContentViewModel] Fetched %1 contacts").arg(records.size()));
                Q_EMIT self->readFinished();
                self->uploadContactsIfNeeded();
            },
            Qt::QueuedConnection);
    });
}

void DictationContacts::uploadContactsIfNeeded()
{
    if (!m_vm)
        return;
    if (!m_vm->contactsPermissionGranted()) {
        verboseLog(QStringLiteral("[ContentViewModel] No contacts permission, skipping upload check"));
        return;
    }
    if (!m_vm->isSignedIn()) {
        verboseLog(QStringLiteral("[ContentViewModel] User not authenticated, skipping contact upload"));
        return;
    }
    const QList<ContactInfo> withNumbers = VantorixSessionManager::contactsWithPhoneNumbers(m_vm->contacts());
    if (withNumbers.isEmpty()) {
        verboseLog(QStringLiteral("[ContentViewModel] No contacts with phone numbers to upload"));
        return;
    }
    if (m_uploads.isCurrent(withNumbers)) {
        verboseLog(QStringLiteral("[ContentViewModel] Contacts already synced for current contact set, skipping"));
        return;
    }
    verboseLog(QStringLiteral("[ContentViewModel] Starting automatic contact upload..."));
    uploadContacts();
}

void DictationContacts::uploadContacts()
{
    if (!m_vm || !m_vm->contactsPermissionGranted() || m_vm->contacts().isEmpty() || !m_vm->isSignedIn()) {
        verboseLog(QStringLiteral(
            "[ContentViewModel] Cannot upload contacts: missing permission, empty contacts, or not authenticated"));
        return;
    }
    QPointer<DictationContacts> self(this);
    m_uploads.upload(m_vm->contacts(), [self](const ContactUploads::Outcome &outcome) {
        if (outcome.response) {
            const ContactSyncResponse &r = *outcome.response;
            verboseLog(QStringLiteral("[ContentViewModel] Contacts sync finished: %1 uploaded, %2 skipped, %3 total")
                           .arg(r.uploaded)
                           .arg(r.skipped)
                           .arg(r.total));
        } else {
            verboseLog(QStringLiteral("[ContentViewModel] Failed to sync contacts: %1").arg(outcome.error));
        }
        if (outcome.leftOut > 0)
            verboseLog(QStringLiteral("[ContentViewModel] %1 contacts were not sent: a name or number too long, "
                                      "or too many contacts")
                           .arg(outcome.leftOut));
        if (self)
            Q_EMIT self->uploadFinished(outcome.response.has_value());
    });
}

void DictationContacts::selectContact(const ContactInfo &contact)
{
    if (!m_vm)
        return;
    const QString name = contact.displayName();
    if (contact.phoneNumbers().isEmpty()) {
        m_vm->showToastMessage(QStringLiteral("No phone number for %1").arg(name), ToastType::Info,
                               kContactToastSeconds);
        verboseLog(QStringLiteral("[ContentViewModel] Selected contact without phone number"));
        return;
    }
    FunctionCall functionCall;
    functionCall.name = kCallFunctionName;
    functionCall.arguments = {{QStringLiteral("phone_number"), contact.phoneNumber},
                              {QStringLiteral("contact_name"), name}};
    functionCall.status = QStringLiteral("pending");
    m_vm->recordFunctionCall(functionCall);
    m_vm->showToastMessage(functionCall.displayName(), ToastType::FunctionCall, kCallToastSeconds);
    call(contact.phoneNumber, name);
    verboseLog(QStringLiteral("[ContentViewModel] Selected contact: %1").arg(phonelink::forLog(contact.phoneNumber)));
}

void DictationContacts::call(const QString &phoneNumber, const std::optional<QString> &name)
{
    const std::optional<QUrl> url = phonelink::telUrl(phoneNumber);
    if (!url) {
        verboseLog(QStringLiteral("[ContentViewModel] Invalid phone number: %1").arg(phonelink::forLog(phoneNumber)));
        if (m_vm)
            m_vm->showToastMessage(QStringLiteral("Invalid phone number"), ToastType::Error, kContactToastSeconds);
        Q_EMIT callFinished(false);
        return;
    }
    const QString callee = name && !name->isEmpty() ? *name : phoneNumber;
    const QString logged = phonelink::forLog(phoneNumber);
    QPointer<DictationContacts> self(this);
    m_launcher.launch(*url, this, [self, callee, logged](bool launched, const QString &error) {
        if (!self)
            return;
        if (launched) {
            verboseLog(QStringLiteral("[ContentViewModel] Successfully initiated call to the %1").arg(logged));
            if (self->m_vm)
                self->m_vm->showToastMessage(QStringLiteral("Calling %1...").arg(callee), ToastType::Success,
                                             kContactToastSeconds);
        } else {
            verboseLog(QStringLiteral("[ContentViewModel] Failed to initiate call to the %1: %2").arg(logged, error));
            if (self->m_vm)
                self->m_vm->showToastMessage(QStringLiteral("Failed to make call"), ToastType::Error,
                                             kContactToastSeconds);
        }
        Q_EMIT self->callFinished(launched);
    });
}

#include "moc_DictationContacts.cpp"
