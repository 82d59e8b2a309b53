#pragma once
// Puts contacts into the desktop's own address book ("system-address-book")
// through its service on the session bus, as a user's address book program
// would: for the contacts tests and benchmark on a private desktop. Blocks
// until the service has them (its first start may take seconds).

#include <QString>
#include <QStringList>

namespace addressbookfill {

struct Card {
    QString given;
    QString family;
    QString organization;
    QStringList numbers;
};

// The cards added, in order; an error text when the service refused.
QString add(const QList<Card> &cards);
// `count` made-up cards with one or two numbers each.
QList<Card> madeUp(int count);

} // namespace addressbookfill
