#include "support/AddressBookFill.h"

#include <libebook/libebook.h>

namespace addressbookfill {

namespace {
QString takeFillError(GError *&error)
{
    const QString message = error ? QString::fromUtf8(error->message) : QStringLiteral("no answer");
    g_clear_error(&error);
    return message;
}
} // namespace

QString add(const QList<Card> &cards)
{
    GMainContext *context = g_main_context_new();
    g_main_context_push_thread_default(context);
    QString failure;
    GError *error = nullptr;
    ESourceRegistry *registry = e_source_registry_new_sync(nullptr, &error);
    if (!registry) {
        failure = takeFillError(error);
    } else {
        ESource *source = e_source_registry_ref_builtin_address_book(registry);
        EClient *client = source ? e_book_client_connect_sync(source, 30, nullptr, &error) : nullptr;
        if (!client) {
            failure = source ? takeFillError(error) : QStringLiteral("no built-in address book");
        } else {
            GSList *contacts = nullptr;
            for (const Card &card : cards) {
                EContact *contact = e_contact_new();
                if (!card.given.isEmpty())
                    e_contact_set(contact, E_CONTACT_GIVEN_NAME, card.given.toUtf8().constData());
                if (!card.family.isEmpty())
                    e_contact_set(contact, E_CONTACT_FAMILY_NAME, card.family.toUtf8().constData());
                if (!card.organization.isEmpty())
                    e_contact_set(contact, E_CONTACT_ORG, card.organization.toUtf8().constData());
                for (const QString &number : card.numbers) {
                    EVCardAttribute *tel = e_vcard_attribute_new(nullptr, EVC_TEL);
                    e_vcard_append_attribute_with_value(E_VCARD(contact), tel, number.toUtf8().constData());
                }
                contacts = g_slist_append(contacts, contact);
            }
            if (!e_book_client_add_contacts_sync(E_BOOK_CLIENT(client), contacts, E_BOOK_OPERATION_FLAG_NONE, nullptr,
                                                 nullptr, &error))
                failure = takeFillError(error);
            g_slist_free_full(contacts, g_object_unref);
            g_object_unref(client);
        }
        if (source)
            g_object_unref(source);
        g_object_unref(registry);
    }
    while (g_main_context_iteration(context, FALSE)) {}
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
    return failure;
}

QList<Card> madeUp(int count)
{
    QList<Card> cards;
    cards.reserve(count);
    for (int i = 0; i < count; ++i) {
        Card c;
        c.given = QStringLiteral("Given%1").arg(i);
        c.family = QStringLiteral("Family%1").arg(count - i);
        if (i % 7 == 0)
            c.organization = QStringLiteral("Org %1").arg(i % 13);
        c.numbers << QStringLiteral("+1 (555) %1-%2").arg(100 + i % 900).arg(1000 + i, 4, 10, QLatin1Char('0'));
        if (i % 3 == 0)
            c.numbers << QStringLiteral("1555%1%2").arg(100 + i % 900).arg(1000 + i, 4, 10, QLatin1Char('0'));
        cards << c;
    }
    return cards;
}

} // namespace addressbookfill
