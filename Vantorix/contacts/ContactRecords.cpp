#include "contacts/ContactRecords.h"

#include <algorithm>
#include <utility>

namespace contactrecords {

namespace {
// Appends the decimal digits of a text, of any script, as ASCII digits.
void appendDigits(QString &to, const QString &text)
{
    const qsizetype n = text.size();
    const QChar *units = text.constData();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t unit = units[i].unicode();
        if (unit >= u'0' && unit <= u'9') {
            to.append(units[i]);
            continue;
        }
        if (unit < 0x80)
            continue;
        char32_t point = unit;
        if (units[i].isHighSurrogate() && i + 1 < n && units[i + 1].isLowSurrogate()) {
            point = QChar::surrogateToUcs4(units[i], units[i + 1]);
            ++i;
        }
        const int value = QChar::digitValue(point);
        if (value >= 0)
            to.append(QChar(u'0' + value));
    }
}
} // namespace

QString digitsOf(const QString &text)
{
    QString out;
    appendDigits(out, text);
    return out;
}

void expandInto(const AddressBookContact &contact, QSet<QString> &seen, QList<ContactInfo> &out)
{
    auto add = [&](const QString &number) {
        QString key;
        key.reserve(contact.identifier.size() + 1 + number.size());
        key.append(contact.identifier);
        key.append(QLatin1Char('|'));
        appendDigits(key, number);
        const qsizetype before = seen.size();
        seen.insert(std::move(key));
        if (seen.size() == before)
            return;
        ContactInfo record;
        record.firstName = contact.givenName;
        record.lastName = contact.familyName;
        record.organizationName = contact.organizationName;
        record.phoneNumber = number;
        out.append(std::move(record));
    };
    const QStringList &numbers = contact.phoneNumbers;
    if (numbers.isEmpty()) {
        add(QString());
        return;
    }
    for (qsizetype i = 0; i < numbers.size(); ++i) {
        // The same text twice counts once.
        bool repeated = false;
        for (qsizetype j = 0; j < i && !repeated; ++j)
            repeated = numbers.at(j) == numbers.at(i);
        if (!repeated)
            add(numbers.at(i));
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
    // Each name is made once and compared by code points, stable; without a
    // unit from U+D800 up, UTF-16 order is code-point order.
    struct Keyed {
        QString name;
        qsizetype index;
    };
    QList<Keyed> keyed;
    keyed.reserve(records.size());
    bool belowSurrogates = true;
    for (qsizetype i = 0; i < records.size(); ++i) {
        QString name = records.at(i).displayName();
        belowSurrogates = belowSurrogates
            && std::all_of(name.cbegin(), name.cend(), [](QChar ch) { return ch.unicode() < 0xD800; });
        keyed.append({std::move(name), i});
    }
    if (belowSurrogates)
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const Keyed &a, const Keyed &b) { return QStringView(a.name) < QStringView(b.name); });
    else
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
