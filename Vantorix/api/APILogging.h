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

// A list of records from the service in which one that does not decode is
// left out (and logged) rather than failing the whole list; the key itself
// must still be an array.
template<class T>
QList<T> skippingRecords(const json::Reader &reader, const QString &key)
{
    QStringList skipped;
    QList<T> records = reader.recordsSkipping<T>(key, skipped);
    logSkippedRecords(key, skipped);
    return records;
}
