// The contacts page's read of the address book against the address book
// service's own read: 5,000 cards in the desktop's address book (a private
// session bus: run inside scripts/with-desktop), read, expanded, sorted and
// signed as the program does, against e_book_client_get_contacts_sync alone,
// both measured in the same run (median of the rounds). Goal: at most 1.15
// times the service's read. Exits 1 when it is missed.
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

// The service's read alone, over one connection made beforehand.
QList<double> serviceReads(int rounds, int *count)
{
    QList<double> times;
    GMainContext *context = g_main_context_new();
    g_main_context_push_thread_default(context);
    GError *error = nullptr;
    ESourceRegistry *registry = e_source_registry_new_sync(nullptr, &error);
    ESource *source = registry ? e_source_registry_ref_builtin_address_book(registry) : nullptr;
    EClient *client = source ? e_book_client_connect_sync(source, 30, nullptr, &error) : nullptr;
    for (int i = 0; client && i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        GSList *contacts = nullptr;
        e_book_client_get_contacts_sync(E_BOOK_CLIENT(client), "", &contacts, nullptr, &error);
        times << t.nsecsElapsed() / 1e6;
        *count = int(g_slist_length(contacts));
        g_slist_free_full(contacts, g_object_unref);
    }
    g_clear_error(&error);
    if (client)
        g_object_unref(client);
    if (source)
        g_object_unref(source);
    if (registry)
        g_object_unref(registry);
    while (g_main_context_iteration(context, FALSE)) {}
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
    return times;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(3, QString::fromLocal8Bit(argv[1]).toInt()) : 9;
    QTextStream out(stdout);
    int count = 0;
    serviceReads(1, &count);
    if (count < kBenchContacts) {
        const QString failed = addressbookfill::add(addressbookfill::madeUp(kBenchContacts - count));
        if (!failed.isEmpty()) {
            out << "cannot fill the address book: " << failed << "\n";
            return 2;
        }
    }
    EdsAddressBook book;
    book.fetchContacts(); // the service is up and its caches warm for both
    QList<double> ours;
    QList<double> service;
    QList<double> reads;
    int records = 0;
    for (int i = 0; i < rounds; ++i) {
        // Interleaved, so a drift of the machine's load touches both alike.
        service << serviceReads(1, &count);
        QElapsedTimer t;
        t.start();
        const ContactsProvider::FetchResult read = book.fetchContacts();
        reads << t.nsecsElapsed() / 1e6;
        const QList<ContactInfo> list = contactrecords::fromAddressBook(read.contacts);
        const QString signature = VantorixSessionManager::contactsSignature(
            VantorixSessionManager::contactsWithPhoneNumbers(list));
        ours << t.nsecsElapsed() / 1e6;
        records = int(list.size());
        if (!read.ok() || signature.isEmpty()) {
            out << "read failed: " << read.error.value_or(QStringLiteral("no signature")) << "\n";
            return 2;
        }
    }
    const double s = median(service);
    const double o = median(ours);
    const double ratio = s > 0 ? o / s : 0;
    out << "cards " << count << ", records " << records << ", rounds " << rounds << "\n"
        << "service read alone (median) " << QString::number(s, 'f', 1) << " ms\n"
        << "of it the address book's read (median) " << QString::number(median(reads), 'f', 1) << " ms\n"
        << "read, expand, sort, sign (median) " << QString::number(o, 'f', 1) << " ms\n"
        << "ratio " << QString::number(ratio, 'f', 3) << " (goal <= 1.15)\n";
    return ratio <= 1.15 ? 0 : 1;
}
