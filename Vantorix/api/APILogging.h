#pragma once
// The log category of the service client ("vantorix.api"). The program's message handler
// writes its warnings to the file log whatever the verbose switch says.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcApi)

#include <QString>
#include <QStringList>

// One warning for the records of a list from the service that did not decode
// and were left out: how many, and the first few errors.
void logSkippedRecords(const QString &list, const QStringList &errors);
