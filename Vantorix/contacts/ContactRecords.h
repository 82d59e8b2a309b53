#pragma once
// The address book's contacts as the application lists them: one record per
// distinct phone number of a contact (numbers that differ only in their
// punctuation count once, the first in address-book order wins), one record
// without a number for a contact that has none; sorted by display name in
// plain code-point order, stable; searched by name or by the number's text.

#include "foundation/ContactInfo.h"
#include "platform/ContactsProvider.h"

#include <QList>
#include <QSet>
#include <QString>

namespace contactrecords {

// The decimal digits of a text, of any script, as ASCII digits.
QString digitsOf(const QString &text);
// Appends the records of one contact whose keys (identifier "|" digits) are
// new in `seen`, and adds those keys.
void expandInto(const AddressBookContact &contact, QSet<QString> &seen, QList<ContactInfo> &out);
// A card's first numbers only: a card with thousands of numbers is a mistake or
// an attack, and each number is a record of its own.
inline constexpr qsizetype kNumbersPerCard = 50;
// Every contact expanded (its first kNumbersPerCard numbers), then sorted.
QList<ContactInfo> fromAddressBook(const QList<AddressBookContact> &contacts);
// Stable, ascending by display name compared by code points.
void sortByDisplayName(QList<ContactInfo> &records);
// An empty query: all. Otherwise the records whose display name holds the
// query ignoring case, or whose number's text holds it as it stands; the
// query is not trimmed.
QList<ContactInfo> search(const QList<ContactInfo> &records, const QString &query);

} // namespace contactrecords
