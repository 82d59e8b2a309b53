#include "platform/linux/EdsAddressBook.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include <libebook/libebook.h>

namespace {

// Cancels a GCancellable once its time is up, unless it was finished first.
class EdsDeadline {
public:
    EdsDeadline(GCancellable *cancellable, int ms) : m_cancellable(cancellable)
    {
        m_thread = std::thread([this, ms] {
            std::unique_lock lock(m_mutex);
            if (!m_done.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_finished; }))
                g_cancellable_cancel(m_cancellable);
        });
    }
    ~EdsDeadline()
    {
        {
            std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_all();
        m_thread.join();
    }
    EdsDeadline(const EdsDeadline &) = delete;
    EdsDeadline &operator=(const EdsDeadline &) = delete;

private:
    GCancellable *m_cancellable;
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_thread;
};

QString edsText(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

QString takeEdsError(GError *&error, const char *fallback)
{
    QString message = error ? QString::fromUtf8(error->message) : QString::fromUtf8(fallback);
    g_clear_error(&error);
    return message;
}

AddressBookContact contactOf(EContact *contact, const QString &bookUid)
{
    AddressBookContact out;
    out.identifier = bookUid + QLatin1Char('/')
        + edsText(static_cast<const char *>(e_contact_get_const(contact, E_CONTACT_UID)));
    out.givenName = edsText(static_cast<const char *>(e_contact_get_const(contact, E_CONTACT_GIVEN_NAME)));
    out.familyName = edsText(static_cast<const char *>(e_contact_get_const(contact, E_CONTACT_FAMILY_NAME)));
    out.organizationName = edsText(static_cast<const char *>(e_contact_get_const(contact, E_CONTACT_ORG)));
    // The card's telephone attributes in their order; only each one's value.
    for (GList *a = e_vcard_get_attributes(E_VCARD(contact)); a; a = a->next) {
        auto *attribute = static_cast<EVCardAttribute *>(a->data);
        if (g_ascii_strcasecmp(e_vcard_attribute_get_name(attribute), EVC_TEL) != 0)
            continue;
        GList *values = e_vcard_attribute_get_values(attribute);
        if (values && values->data)
            out.phoneNumbers.append(QString::fromUtf8(static_cast<const char *>(values->data)));
    }
    return out;
}

// Reads one book into `out`; an error text when it failed (what was read stays).
std::optional<QString> readBook(ESource *source, guint32 connectSeconds, int deadlineMs,
                                QList<AddressBookContact> &out)
{
    const QString bookUid = edsText(e_source_get_uid(source));
    GCancellable *cancellable = g_cancellable_new();
    GError *error = nullptr;
    std::optional<QString> failure;
    {
        EdsDeadline deadline(cancellable, int(connectSeconds) * 1000 + deadlineMs);
        EClient *client = e_book_client_connect_sync(source, connectSeconds, cancellable, &error);
        if (!client) {
            failure = QStringLiteral("Cannot open the address book %1: %2")
                          .arg(bookUid, takeEdsError(error, "no answer"));
        } else {
            GSList *contacts = nullptr;
            if (!e_book_client_get_contacts_sync(E_BOOK_CLIENT(client), "", &contacts, cancellable, &error))
                failure = QStringLiteral("Cannot read the address book %1: %2")
                              .arg(bookUid, takeEdsError(error, "no answer"));
            for (GSList *c = contacts; c; c = c->next)
                out.append(contactOf(E_CONTACT(c->data), bookUid));
            g_slist_free_full(contacts, g_object_unref);
            g_object_unref(client);
        }
    }
    g_object_unref(cancellable);
    return failure;
}

} // namespace

void EdsAddressBook::requestAccess(AccessCompletion completion)
{
    if (completion)
        completion(true, QString());
}

ContactsProvider::FetchResult EdsAddressBook::fetchContacts()
{
    FetchResult result;
    // A main context of this read's own: the service's signals and replies
    // are dispatched here, never on the program's loop.
    GMainContext *context = g_main_context_new();
    g_main_context_push_thread_default(context);
    const guint32 connectSeconds = m_connectedOnce ? kConnectSeconds : kFirstConnectSeconds;
    GCancellable *cancellable = g_cancellable_new();
    GError *error = nullptr;
    ESourceRegistry *registry = nullptr;
    {
        EdsDeadline deadline(cancellable, int(connectSeconds) * 1000);
        registry = e_source_registry_new_sync(cancellable, &error);
    }
    if (!registry) {
        result.error = QStringLiteral("The address book service does not answer: %1")
                           .arg(takeEdsError(error, "no answer"));
    } else {
        m_connectedOnce = true;
        GList *sources = e_source_registry_list_enabled(registry, E_SOURCE_EXTENSION_ADDRESS_BOOK);
        QStringList failures;
        for (GList *s = sources; s; s = s->next) {
            if (auto failed = readBook(E_SOURCE(s->data), connectSeconds, m_deadlineMs, result.contacts))
                failures << *failed;
        }
        g_list_free_full(sources, g_object_unref);
        g_object_unref(registry);
        if (!failures.isEmpty())
            result.error = failures.join(QStringLiteral("; "));
    }
    g_object_unref(cancellable);
    // Whatever the service still queued for this context goes with it.
    while (g_main_context_iteration(context, FALSE)) {
    }
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
    return result;
}
