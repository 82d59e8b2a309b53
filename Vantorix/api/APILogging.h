#pragma once
// The log category of the service client ("vantorix.api"). The program's message handler
// writes its warnings to the file log whatever the verbose switch says.

#include "foundation/StrictJson.h"

#include <QLoggingCategory>
#include <QString>
#include <QStringList>

Q_DECLARE_LOGGING_CATEGORY(lcApi)

// One warning for the records of a list from the service that did not decode
// and were left out: how many, and the first few errors.
void logSkippedRecords(const QString &list, const QStringList &errors);

// The most records of one list of the service's own the program keeps from an
// answer when its request names no count (coach tips, the applications
// dictated into, projects): more than any page shows, and what is past it is
// never decoded nor laid out. A request that names its count keeps that many.
inline constexpr qsizetype kMostListedRecords = 500;

// The user's own collections (lists, their items, playbooks, voice shortcuts,
// the action catalogue) are kept whole: nothing of the user's is cut at a
// count. What guards memory there is the bound on the answer's bytes
// (APIService::kMostAnswerBytes), and a list that would pass it fails as a
// whole, with the page's error, rather than losing records without a word.
inline constexpr qsizetype kWholeCollection = -1;

// One line for a list from the service that held more records than were
// asked for: how many came and how many were kept.
void logRecordsPastTheLimit(const QString &list, qsizetype answered, qsizetype kept);

// A list of records from the service in which one that does not decode is
// left out (and logged) rather than failing the whole list, and at most limit
// records are kept; the key itself must still be an array.
template<class T>
QList<T> skippingRecords(const json::Reader &reader, const QString &key, qsizetype limit = kMostListedRecords)
{
    QStringList skipped;
    QList<T> records = reader.recordsSkipping<T>(key, skipped, limit);
    logSkippedRecords(key, skipped);
    logRecordsPastTheLimit(key, reader.array(key).size(), records.size() + skipped.size());
    return records;
}
