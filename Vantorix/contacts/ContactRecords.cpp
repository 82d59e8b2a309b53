#include "contacts/ContactRecords.h"

#include <QHash>

#include <algorithm>
#include <utility>
#include <vector>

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

namespace {
// The seen key of one of a contact's numbers: identifier "|" digits.
QString seenKey(const AddressBookContact &contact, const QString &number)
{
    QString key;
    key.reserve(contact.identifier.size() + 1 + number.size());
    key.append(contact.identifier);
    key.append(QLatin1Char('|'));
    appendDigits(key, number);
    return key;
}

void appendRecord(const AddressBookContact &contact, const QString &number, QList<ContactInfo> &out)
{
    ContactInfo record;
    record.firstName = contact.givenName;
    record.lastName = contact.familyName;
    record.organizationName = contact.organizationName;
    record.phoneNumber = number;
    out.append(std::move(record));
}

// Adds the keys expandInto adds for a contact, without its records.
void addSeenKeys(const AddressBookContact &contact, QSet<QString> &seen)
{
    if (contact.phoneNumbers.isEmpty())
        seen.insert(seenKey(contact, QString()));
    for (const QString &number : contact.phoneNumbers.mid(0, contactrecords::kNumbersPerCard))
        seen.insert(seenKey(contact, number));
}

// What expandInto appends for a contact whose identifier no key holds yet:
// its numbers are compared among themselves by their digits, kept one after
// another in `digits` (a buffer kept from contact to contact), with no key
// made.
void expandFresh(const AddressBookContact &contact, QString &digits, std::vector<QStringView> &kept,
                 QList<ContactInfo> &out)
{
    const QStringList numbers = contact.phoneNumbers.mid(0, contactrecords::kNumbersPerCard);
    if (numbers.isEmpty()) {
        appendRecord(contact, QString(), out);
        return;
    }
    digits.truncate(0);
    qsizetype room = 0;
    for (const QString &number : numbers)
        room += number.size();
    if (digits.capacity() < room)
        digits.reserve(room);
    kept.clear();
    for (const QString &number : numbers) {
        const qsizetype from = digits.size();
        appendDigits(digits, number);
        const QStringView these = QStringView(digits).sliced(from);
        if (std::find(kept.cbegin(), kept.cend(), these) != kept.cend()) {
            digits.truncate(from);
            continue;
        }
        kept.push_back(these);
        appendRecord(contact, number, out);
    }
}
} // namespace

void expandInto(const AddressBookContact &contact, QSet<QString> &seen, QList<ContactInfo> &out)
{
    const QStringList numbers = contact.phoneNumbers.mid(0, contactrecords::kNumbersPerCard);
    if (numbers.isEmpty()) {
        const qsizetype before = seen.size();
        seen.insert(seenKey(contact, QString()));
        if (seen.size() != before)
            appendRecord(contact, QString(), out);
        return;
    }
    for (qsizetype i = 0; i < numbers.size(); ++i) {
        // The same text twice counts once.
        bool repeated = false;
        for (qsizetype j = 0; j < i && !repeated; ++j)
            repeated = numbers.at(j) == numbers.at(i);
        if (repeated)
            continue;
        const qsizetype before = seen.size();
        seen.insert(seenKey(contact, numbers.at(i)));
        if (seen.size() != before)
            appendRecord(contact, numbers.at(i), out);
    }
}

QList<ContactInfo> fromAddressBook(const QList<AddressBookContact> &contacts)
{
    QList<ContactInfo> out;
    out.reserve(contacts.size());
    // A key can only be seen before under the same identifier, so keys are
    // made only for identifiers read more than once (an address book lists
    // each contact once): the first contact of an identifier is expanded on
    // its own, and its keys are added when the identifier comes again.
    QHash<QString, qsizetype> firstOfIdentifier; // the first contact's index; -1 once its keys are in `seen`
    firstOfIdentifier.reserve(contacts.size());
    QSet<QString> seen;
    QString digits;
    std::vector<QStringView> kept;
    for (qsizetype i = 0; i < contacts.size(); ++i) {
        const AddressBookContact &contact = contacts.at(i);
        const auto first = firstOfIdentifier.constFind(contact.identifier);
        if (first == firstOfIdentifier.constEnd()) {
            firstOfIdentifier.insert(contact.identifier, i);
            expandFresh(contact, digits, kept, out);
            continue;
        }
        if (*first >= 0) {
            addSeenKeys(contacts.at(*first), seen);
            firstOfIdentifier[contact.identifier] = -1;
        }
        expandInto(contact, seen, out);
    }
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
    // Each display name ("First Last" trimmed, else the organisation
    // trimmed, else "Unnamed Contact", as ContactInfo::displayName) is made
    // once into one text, and the names are sorted as views into it, stable,
    // by code points; without a unit from U+D800 up, UTF-16 order is
    // code-point order.
    const QLatin1StringView unnamed("Unnamed Contact");
    qsizetype room = 0;
    for (const ContactInfo &r : std::as_const(records))
        room += r.firstName.size() + 1 + r.lastName.size() + std::max(r.organizationName.size(), unnamed.size());
    QString names;
    names.reserve(room);
    struct Keyed {
        qsizetype from;
        qsizetype size;
        qsizetype index;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(size_t(records.size()));
    for (qsizetype i = 0; i < records.size(); ++i) {
        const ContactInfo &r = records.at(i);
        const qsizetype from = names.size();
        names.append(r.firstName).append(QLatin1Char(' ')).append(r.lastName);
        QStringView name = QStringView(names).sliced(from).trimmed();
        if (name.isEmpty()) {
            // The organisation's or the fallback's text in place of the full name.
            const QStringView organization = QStringView(r.organizationName).trimmed();
            names.truncate(from);
            if (organization.isEmpty())
                names.append(unnamed);
            else
                names.append(organization);
            name = QStringView(names).sliced(from);
        }
        keyed.push_back({name.data() - names.constData(), name.size(), i});
    }
    const QChar *base = names.constData();
    const bool belowSurrogates = std::all_of(names.cbegin(), names.cend(),
                                             [](QChar ch) { return ch.unicode() < 0xD800; });
    auto view = [base](const Keyed &k) { return QStringView(base + k.from, k.size); };
    if (belowSurrogates)
        std::stable_sort(keyed.begin(), keyed.end(),
                         [&view](const Keyed &a, const Keyed &b) { return view(a) < view(b); });
    else
        std::stable_sort(keyed.begin(), keyed.end(),
                         [&view](const Keyed &a, const Keyed &b) { return codePointLess(view(a), view(b)); });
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
