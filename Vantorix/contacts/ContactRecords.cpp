#include "contacts/ContactRecords.h"

#include <algorithm>
#include <utility>

namespace contactrecords {

QString digitsOf(const QString &text)
{
    QString out;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t point = text.at(i).unicode();
        if (text.at(i).isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            point = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        const int value = QChar::digitValue(point);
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
        out.append(std::move(record));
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

namespace {
// UTF-16 units compared in code-point order: a surrogate (a character beyond
// the first plane) sorts after every unit from U+E000 up.
int codePointOrder(char16_t unit)
{
    if (unit >= 0xE000)
        return unit - 0x800;
    if (unit >= 0xD800)
        return unit + 0x2000;
    return unit;
}

bool codePointLess(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        if (x != y)
            return codePointOrder(x) < codePointOrder(y);
    }
    return a.size() < b.size();
}
} // namespace

void sortByDisplayName(QList<ContactInfo> &records)
{
    // Each name is made once and compared by code points, stable.
    struct Keyed {
        QString name;
        qsizetype index;
    };
    QList<Keyed> keyed;
    keyed.reserve(records.size());
    for (qsizetype i = 0; i < records.size(); ++i)
        keyed.append({records.at(i).displayName(), i});
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const Keyed &a, const Keyed &b) { return codePointLess(a.name, b.name); });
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
