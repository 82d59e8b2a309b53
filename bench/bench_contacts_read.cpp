// The contacts page's read of the address book against the address book
// service's own read: 5,000 cards in the desktop's address book (a private
// session bus: run inside scripts/with-desktop), read, expanded, sorted and
// signed as the program does, against e_book_client_get_contacts_sync alone
// over a connection kept like the program's, both measured in the same run,
// in alternating order (median of the rounds). Goal: at most 1.15 times the
// service's read. Exits 1 when it is missed.
//
//   scripts/with-desktop build/bench/bench_contacts_read [rounds]

#include "support/AddressBookFill.h"

#include "contacts/ContactRecords.h"
#include "foundation/VantorixSessionManager.h"
#include "platform/linux/EdsAddressBook.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <algorithm>

#include <libebook/libebook.h>

namespace {

constexpr int kBenchContacts = 5000;

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

// The service's read alone, over one connection made once beforehand and
// kept, as the program keeps its own.
class ServiceBook {
public:
    ServiceBook() : m_context(g_main_context_new())
    {
        g_main_context_push_thread_default(m_context);
        GError *error = nullptr;
        m_registry = e_source_registry_new_sync(nullptr, &error);
        m_source = m_registry ? e_source_registry_ref_builtin_address_book(m_registry) : nullptr;
        m_client = m_source ? e_book_client_connect_sync(m_source, 30, nullptr, &error) : nullptr;
        g_clear_error(&error);
        g_main_context_pop_thread_default(m_context);
    }
    ~ServiceBook()
    {
        g_main_context_push_thread_default(m_context);
        if (m_client)
            g_object_unref(m_client);
        if (m_source)
            g_object_unref(m_source);
        if (m_registry)
            g_object_unref(m_registry);
        while (g_main_context_iteration(m_context, FALSE)) {}
        g_main_context_pop_thread_default(m_context);
        g_main_context_unref(m_context);
    }
    ServiceBook(const ServiceBook &) = delete;
    ServiceBook &operator=(const ServiceBook &) = delete;

    // Milliseconds of one read; the number of cards in `count`; -1 when it failed.
    double read(int *count)
    {
        if (!m_client)
            return -1;
        g_main_context_push_thread_default(m_context);
        GError *error = nullptr;
        GSList *contacts = nullptr;
        QElapsedTimer t;
        t.start();
        const bool ok = e_book_client_get_contacts_sync(E_BOOK_CLIENT(m_client), "", &contacts, nullptr, &error);
        const double ms = t.nsecsElapsed() / 1e6;
        *count = int(g_slist_length(contacts));
        g_slist_free_full(contacts, g_object_unref);
        g_clear_error(&error);
        while (g_main_context_iteration(m_context, FALSE)) {}
        g_main_context_pop_thread_default(m_context);
        return ok ? ms : -1;
    }

private:
    GMainContext *m_context;
    ESourceRegistry *m_registry = nullptr;
    ESource *m_source = nullptr;
    EClient *m_client = nullptr;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(3, QString::fromLocal8Bit(argv[1]).toInt()) : 9;
    QTextStream out(stdout);
    int count = 0;
    {
        ServiceBook first;
        first.read(&count);
    }
    if (count < kBenchContacts) {
        const QString failed = addressbookfill::add(addressbookfill::madeUp(kBenchContacts - count));
        if (!failed.isEmpty()) {
            out << "cannot fill the address book: " << failed << "\n";
            return 2;
        }
    }
    ServiceBook serviceBook;
    EdsAddressBook book;
    // The service is up, both connections open and the caches warm.
    serviceBook.read(&count);
    book.fetchContacts();
    QList<double> ours;
    QList<double> service;
    QList<double> reads;
    QList<double> records;
    QList<double> signs;
    int made = 0;
    for (int i = 0; i < rounds * 2; ++i) {
        // Alternating which goes first, so neither always follows the other's
        // after-effects in the service, and a drift of the load touches both.
        if ((i % 2 == 0) == (i / 2 % 2 == 0)) {
            const double ms = serviceBook.read(&count);
            if (ms < 0) {
                out << "the service's read failed\n";
                return 2;
            }
            service << ms;
            continue;
        }
        QElapsedTimer t;
        t.start();
        const ContactsProvider::FetchResult read = book.fetchContacts();
        const double readMs = t.nsecsElapsed() / 1e6;
        const QList<ContactInfo> list = contactrecords::fromAddressBook(read.contacts);
        const double recordsMs = t.nsecsElapsed() / 1e6;
        const QString signature = VantorixSessionManager::contactsSignature(
            VantorixSessionManager::contactsWithPhoneNumbers(list));
        const double allMs = t.nsecsElapsed() / 1e6;
        reads << readMs;
        records << recordsMs - readMs;
        signs << allMs - recordsMs;
        ours << allMs;
        made = int(list.size());
        if (!read.ok() || signature.isEmpty()) {
            out << "read failed: " << read.error.value_or(QStringLiteral("no signature")) << "\n";
            return 2;
        }
    }
    const double s = median(service);
    const double o = median(ours);
    const double ratio = s > 0 ? o / s : 0;
    out << "cards " << count << ", records " << made << ", rounds " << rounds << "\n"
        << "service read alone (median) " << QString::number(s, 'f', 1) << " ms\n"
        << "read, expand, sort, sign (median) " << QString::number(o, 'f', 1) << " ms\n"
        << "  of it the address book's read " << QString::number(median(reads), 'f', 1) << " ms, the records "
        << QString::number(median(records), 'f', 1) << " ms, the signature " << QString::number(median(signs), 'f', 1)
        << " ms (medians)\n"
        << "ratio " << QString::number(ratio, 'f', 3) << " (goal <= 1.15)\n";
    return ratio <= 1.15 ? 0 : 1;
}
