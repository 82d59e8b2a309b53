#include "platform/linux/EdsAddressBook.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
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
    // An unparsed card is read from its text: parsing it whole costs more
    // than the service's read itself.
    if (!e_vcard_is_parsed(E_VCARD(contact))) {
        gchar *text = e_vcard_to_string(E_VCARD(contact), EVC_FORMAT_VCARD_30);
        // Read where it lies; the parse makes its own unfolded copy.
        AddressBookContact out = EdsAddressBook::fromCardText(QByteArray::fromRawData(text, qstrlen(text)), bookUid);
        g_free(text);
        return out;
    }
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

// The part `index` of a structured value (parts split at an unescaped ';'),
// unescaped; a part without an escape is converted where it lies.
QString cardPart(QByteArrayView value, int index)
{
    const char *text = value.data();
    const qsizetype size = value.size();
    qsizetype from = 0;
    qsizetype i = 0;
    int part = 0;
    bool escaped = false;
    for (; i < size; ++i) {
        const char c = text[i];
        if (c == '\\') {
            escaped = escaped || part == index;
            ++i;
        } else if (c == ';') {
            if (part == index)
                break;
            ++part;
            from = i + 1;
        }
    }
    if (part != index)
        return QString();
    const QByteArrayView raw(text + from, std::min(i, size) - from);
    if (!escaped)
        return QString::fromUtf8(raw);
    QByteArray out;
    out.reserve(raw.size());
    for (qsizetype k = 0; k < raw.size(); ++k) {
        const char c = raw.at(k);
        if (c == '\\' && k + 1 < raw.size()) {
            const char next = raw.at(++k);
            out.append(next == 'n' || next == 'N' ? '\n' : next);
        } else {
            out.append(c);
        }
    }
    return QString::fromUtf8(out);
}

// Whether every carriage return ends a line and no line is folded (a break
// followed by a blank or a tab): such a card is read where it lies.
bool cardIsPlain(QByteArrayView card)
{
    const char *from = card.data();
    const char *end = from + card.size();
    for (const char *p = from; (p = static_cast<const char *>(std::memchr(p, '\r', size_t(end - p)))); ++p)
        if (p + 1 == end || p[1] != '\n')
            return false;
    for (const char *p = from; (p = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)))); ++p)
        if (p + 1 < end && (p[1] == ' ' || p[1] == '\t'))
            return false;
    return true;
}

// The fields read from a card, by their names (any case).
enum class CardField { Other, Uid, Name, Organization, Telephone };

CardField cardField(QByteArrayView name)
{
    auto is = [&name](const char *field) { return qstrnicmp(name.data(), field, name.size()) == 0; };
    switch (name.size()) {
    case 1:
        return name.front() == 'N' || name.front() == 'n' ? CardField::Name : CardField::Other;
    case 3:
        if (is("TEL"))
            return CardField::Telephone;
        if (is("UID"))
            return CardField::Uid;
        if (is("ORG"))
            return CardField::Organization;
        return CardField::Other;
    default:
        return CardField::Other;
    }
}

} // namespace

AddressBookContact EdsAddressBook::fromCardText(const QByteArray &card, const QString &bookUid)
{
    AddressBookContact out;
    // Lines folded by a break and a blank or tab are one line, and carriage
    // returns are dropped; a card without a fold, whose carriage returns all
    // end lines, is read where it lies (each line without its return).
    const bool plain = cardIsPlain(card);
    QByteArray unfolded;
    if (!plain) {
        const char *from = card.constData();
        const qsizetype size = card.size();
        unfolded.resize(size);
        char *to = unfolded.data();
        for (qsizetype i = 0; i < size; ++i) {
            const char c = from[i];
            if (c == '\r')
                continue;
            if (c == '\n' && i + 1 < size && (from[i + 1] == ' ' || from[i + 1] == '\t')) {
                ++i;
                continue;
            }
            *to++ = c;
        }
        unfolded.truncate(to - unfolded.constData());
    }
    const QByteArrayView text = plain ? QByteArrayView(card) : QByteArrayView(unfolded);
    QByteArrayView uid;
    const char *const data = text.data();
    const qsizetype size = text.size();
    for (qsizetype start = 0; start <= size;) {
        const void *found = std::memchr(data + start, '\n', size_t(size - start));
        const qsizetype lineEnd = found ? static_cast<const char *>(found) - data : size;
        QByteArrayView line(data + start, lineEnd - start);
        start = lineEnd + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        // The name (without a group prefix and the parameters) and the value.
        qsizetype colon = -1;
        bool quoted = false;
        for (qsizetype i = 0; i < line.size(); ++i) {
            const char c = line.data()[i];
            if (c == '"')
                quoted = !quoted;
            else if (c == ':' && !quoted) {
                colon = i;
                break;
            }
        }
        if (colon <= 0)
            continue;
        QByteArrayView name = line.first(colon);
        if (const qsizetype semi = name.indexOf(';'); semi >= 0)
            name.truncate(semi);
        if (const qsizetype dot = name.lastIndexOf('.'); dot >= 0)
            name = name.sliced(dot + 1);
        const QByteArrayView value = line.sliced(colon + 1);
        switch (cardField(name)) {
        case CardField::Uid:
            uid = value;
            break;
        case CardField::Name:
            out.familyName = cardPart(value, 0);
            out.givenName = cardPart(value, 1);
            break;
        case CardField::Organization:
            out.organizationName = cardPart(value, 0);
            break;
        case CardField::Telephone:
            out.phoneNumbers.append(cardPart(value, 0));
            break;
        case CardField::Other:
            break;
        }
    }
    // The identifier made in one string where the card's is plain ASCII.
    const bool plainUid = std::all_of(uid.begin(), uid.end(),
                                      [](char c) { return uchar(c) < 0x80 && c != '\\' && c != ';'; });
    if (plainUid) {
        out.identifier.reserve(bookUid.size() + 1 + uid.size());
        out.identifier.append(bookUid).append(QLatin1Char('/')).append(QLatin1StringView(uid.data(), uid.size()));
    } else {
        out.identifier = bookUid + QLatin1Char('/') + cardPart(uid, 0);
    }
    return out;
}

EdsAddressBook::EdsAddressBook() : m_context(g_main_context_new()) {}

EdsAddressBook::~EdsAddressBook()
{
    std::lock_guard lock(m_reading);
    g_main_context_push_thread_default(m_context);
    for (EClient *client : std::as_const(m_clients))
        g_object_unref(client);
    if (m_registry)
        g_object_unref(m_registry);
    while (g_main_context_iteration(m_context, FALSE)) {}
    g_main_context_pop_thread_default(m_context);
    g_main_context_unref(m_context);
}

void EdsAddressBook::requestAccess(AccessCompletion completion)
{
    if (completion)
        completion(true, QString());
}

ContactsProvider::FetchResult EdsAddressBook::fetchContacts()
{
    std::lock_guard lock(m_reading);
    FetchResult result;
    // This object's own main context: the service's signals and replies are
    // dispatched here, never on the program's loop.
    g_main_context_push_thread_default(m_context);
    // What the service said since the last read (a book added or gone).
    while (g_main_context_iteration(m_context, FALSE)) {}
    const int callMs = (m_connectedOnce ? kConnectSeconds : kFirstConnectSeconds) * 1000;
    GError *error = nullptr;
    if (!m_registry) {
        GCancellable *cancellable = g_cancellable_new();
        {
            EdsDeadline deadline(cancellable, callMs);
            m_registry = e_source_registry_new_sync(cancellable, &error);
        }
        g_object_unref(cancellable);
    }
    if (!m_registry) {
        result.error =
            QStringLiteral("The address book service does not answer: %1").arg(takeEdsError(error, "no answer"));
    } else {
        GList *sources = e_source_registry_list_enabled(m_registry, E_SOURCE_EXTENSION_ADDRESS_BOOK);
        QStringList failures;
        for (GList *s = sources; s; s = s->next) {
            ESource *source = E_SOURCE(s->data);
            const QString bookUid = edsText(e_source_get_uid(source));
            GCancellable *cancellable = g_cancellable_new();
            EClient *client = m_clients.value(bookUid);
            if (!client) {
                EdsDeadline deadline(cancellable, callMs);
                // The book's backend is opened before the read: a read of a
                // book still opening waits until its deadline ends it.
                client = e_book_client_connect_sync(source, kConnectSeconds, cancellable, &error);
                if (client)
                    m_clients.insert(bookUid, client);
            }
            if (!client) {
                failures << QStringLiteral("Cannot open the address book %1: %2")
                                .arg(bookUid, takeEdsError(error, "no answer"));
                g_object_unref(cancellable);
                continue;
            }
            m_connectedOnce = true;
            GSList *contacts = nullptr;
            bool read = false;
            {
                EdsDeadline deadline(cancellable, m_deadlineMs);
                read = e_book_client_get_contacts_sync(E_BOOK_CLIENT(client), "", &contacts, cancellable, &error);
            }
            if (!read) {
                failures << QStringLiteral("Cannot read the address book %1: %2")
                                .arg(bookUid, takeEdsError(error, "no answer"));
                // The next read connects afresh.
                m_clients.remove(bookUid);
                g_object_unref(client);
            }
            result.contacts.reserve(result.contacts.size() + qsizetype(g_slist_length(contacts)));
            // Each card is released as soon as it is read, while its memory
            // is still at hand.
            for (GSList *c = contacts; c; c = c->next) {
                result.contacts.append(contactOf(E_CONTACT(c->data), bookUid));
                g_object_unref(c->data);
            }
            g_slist_free(contacts);
            g_object_unref(cancellable);
        }
        g_list_free_full(sources, g_object_unref);
        if (!failures.isEmpty())
            result.error = failures.join(QStringLiteral("; "));
    }
    while (g_main_context_iteration(m_context, FALSE)) {}
    g_main_context_pop_thread_default(m_context);
    return result;
}
