#include "api/APILogging.h"

#include <QString>
#include <QStringList>
#include <algorithm>

Q_LOGGING_CATEGORY(lcApi, "vantorix.api")

void logSkippedRecords(const QString &list, const QStringList &errors)
{
    if (errors.isEmpty())
        return;
    constexpr qsizetype kNamedErrors = 3;
    qCWarning(lcApi).noquote()
        << QStringLiteral("[APIService] %1: left out %2 record(s) that could not be read: %3")
               .arg(list)
               .arg(errors.size())
               .arg(errors.first(std::min(kNamedErrors, errors.size())).join(QStringLiteral("; ")));
}

void logRecordsPastTheLimit(const QString &list, qsizetype answered, qsizetype kept)
{
    if (answered <= kept)
        return;
    qCWarning(lcApi).noquote()
        << QStringLiteral("[APIService] %1: kept the first %2 of %3 records").arg(list).arg(kept).arg(answered);
}
