// The contacts page's read of the address book against the address book
// service's own read: 5,000 cards in the desktop's address book (a private
// session bus: run inside scripts/with-desktop), read, expanded, sorted and
// signed as the program does, against e_book_client_get_contacts_sync alone
// over a connection kept like the program's, both measured in the same run,
// in turns (median of the rounds). Goal: at most 1.15 times the service's
// read. Exits 1 when it is missed.
//
// Beside them, in the same turns, what no reader of the cards can leave out:
// the service's read with the release of the cards it hands back, and with
// each card's text read through the library as well (the least a reader of
// their fields does before it looks at one), each as a multiple of the read
// alone.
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

    // What a read does beyond the call: nothing, or also release the cards it
    // hands back, or also read each card's text through the library (the
    // least any reader of the cards' fields does) and release them.
    enum class Beyond { Nothing, Release, TextAndRelease };

    // Milliseconds of one read; the number of cards in `count`; -1 when it failed.
    double read(int *count, Beyond beyond = Beyond::Nothing)
    {
        if (!m_client)
            return -1;
        g_main_context_push_thread_default(m_context);
        GError *error = nullptr;
        GSList *contacts = nullptr;
        QElapsedTimer t;
        t.start();
        const bool ok = e_book_client_get_contacts_sync(E_BOOK_CLIENT(m_client), "", &contacts, nullptr, &error);
        double ms = t.nsecsElapsed() / 1e6;
        *count = int(g_slist_length(contacts));
        if (beyond == Beyond::TextAndRelease) {
            // Each card released right after its text, as the program does.
            qsizetype bytes = 0;
            for (GSList *c = contacts; c; c = c->next) {
                gchar *text = e_vcard_to_string(E_VCARD(c->data), EVC_FORMAT_VCARD_30);
                bytes += qsizetype(qstrlen(text));
                g_free(text);
                g_object_unref(c->data);
            }
            m_textBytes = bytes;
            g_slist_free(contacts);
        } else {
            g_slist_free_full(contacts, g_object_unref);
        }
        if (beyond != Beyond::Nothing)
            ms = t.nsecsElapsed() / 1e6;
        g_clear_error(&error);
        while (g_main_context_iteration(m_context, FALSE)) {}
        g_main_context_pop_thread_default(m_context);
        return ok ? ms : -1;
    }
    qsizetype textBytes() const { return m_textBytes; }

private:
    GMainContext *m_context;
    ESourceRegistry *m_registry = nullptr;
    ESource *m_source = nullptr;
    EClient *m_client = nullptr;
    qsizetype m_textBytes = 0;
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
    QList<double> released;
    QList<double> texts;
    QList<double> reads;
    QList<double> records;
    QList<double> signs;
    int made = 0;
    for (int i = 0; i < rounds * 4; ++i) {
        // Each round reads four ways, in an order that turns by one each
        // round, so none always follows another's after-effects in the
        // service, and a drift of the load touches all.
        const int kind = (i + i / 4) % 4;
        if (kind > 0) {
            using Beyond = ServiceBook::Beyond;
            const Beyond beyond = kind == 1 ? Beyond::Nothing : kind == 2 ? Beyond::Release : Beyond::TextAndRelease;
            const double ms = serviceBook.read(&count, beyond);
            if (ms < 0) {
                out << "the service's read failed\n";
                return 2;
            }
            (kind == 1 ? service : kind == 2 ? released : texts) << ms;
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
    const auto ms = [](double v) { return QString::number(v, 'f', 1) + QStringLiteral(" ms"); };
    const auto times = [s](double v) { return QString::number(s > 0 ? v / s : 0, 'f', 3); };
    out << "cards " << count << " (" << serviceBook.textBytes() << " bytes of text), records " << made << ", rounds "
        << rounds << "\n"
        << "service read alone (median) " << ms(s) << "\n"
        << "read, expand, sort, sign (median) " << ms(o) << "\n"
        << "  of it the address book's read " << ms(median(reads)) << ", the records " << ms(median(records))
        << ", the signature " << ms(median(signs)) << " (medians)\n"
        << "the service's read and the release of its cards (median) " << ms(median(released)) << ", "
        << times(median(released)) << "x\n"
        << "the same and each card's text read through the library (median) " << ms(median(texts)) << ", "
        << times(median(texts)) << "x\n"
        << "ratio " << QString::number(ratio, 'f', 3) << " (goal <= 1.15)\n";
    return ratio <= 1.15 ? 0 : 1;
}
