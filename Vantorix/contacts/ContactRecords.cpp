#include "contacts/ContactRecords.h"

#include <algorithm>

namespace contactrecords {

QString digitsOf(const QString &text)
{
    QString out;
    const QList<uint> points = text.toUcs4();
    for (const uint point : points) {
        const int value = QChar::digitValue(char32_t(point));
        if (value >= 0)
            out.append(QChar(u'0' + value));
    }
    return out;
}

void expandInto(const AddressBookContact &contact, QSet<QString> &seen, QList<ContactInfo> &out)
{
    auto add = [&](const QString &number) {
        const QString key = contact.identifier + QLatin1Char('|') + digitsOf(number);
        if (seen.contains(key))
            return;
        seen.insert(key);
        ContactInfo record;
        record.firstName = contact.givenName;
        record.lastName = contact.familyName;
        record.organizationName = contact.organizationName;
        record.phoneNumber = number;
        out.append(record);
    };
    if (contact.phoneNumbers.isEmpty()) {
        add(QString());
        return;
    }
    QStringList taken;
    for (const QString &number : contact.phoneNumbers) {
        if (taken.contains(number))
            continue;
        taken.append(number);
        add(number);
    }
}

QList<ContactInfo> fromAddressBook(const QList<AddressBookContact> &contacts)
{
    QList<ContactInfo> out;
    out.reserve(contacts.size());
    QSet<QString> seen;
    seen.reserve(contacts.size());
    for (const AddressBookContact &contact : contacts)
        expandInto(contact, seen, out);
    sortByDisplayName(out);
    return out;
}

void sortByDisplayName(QList<ContactInfo> &records)
{
    // Each name is made once; QString's operator< compares UTF-16 units,
    // which differs from code points only between surrogates and the units
    // above them, so the comparison goes by code points.
    struct Keyed {
        QList<uint> name;
        qsizetype index;
    };
    QList<Keyed> keyed;
    keyed.reserve(records.size());
    for (qsizetype i = 0; i < records.size(); ++i)
        keyed.append({records.at(i).displayName().toUcs4(), i});
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
        return std::lexicographical_compare(a.name.begin(), a.name.end(), b.name.begin(), b.name.end());
    });
    QList<ContactInfo> sorted;
    sorted.reserve(records.size());
    for (const Keyed &k : keyed)
        sorted.append(std::move(records[k.index]));
    records = std::move(sorted);
}

QList<ContactInfo> search(const QList<ContactInfo> &records, const QString &query)
{
    if (query.isEmpty())
        return records;
    QList<ContactInfo> out;
    for (const ContactInfo &record : records) {
        if (record.displayName().contains(query, Qt::CaseInsensitive)
            || record.phoneNumber.contains(query, Qt::CaseSensitive))
            out.append(record);
    }
    return out;
}

} // namespace contactrecords
