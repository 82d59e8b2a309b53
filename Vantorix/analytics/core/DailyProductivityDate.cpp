#include "analytics/core/DailyProductivityDate.h"

#include <QRegularExpression>
#include <QTimeZone>

std::optional<QDateTime> parseDailyProductivityDate(const QString &text)
{
    static const QRegularExpression dateTime(
        QStringLiteral(R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d+)?(Z|[+-]\d{2}:\d{2})$)"));
    static const QRegularExpression fullDate(QStringLiteral(R"(^\d{4}-\d{2}-\d{2}$)"));

    if (dateTime.match(text).hasMatch()) {
        const QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (parsed.isValid())
            return parsed;
        return std::nullopt;
    }
    if (fullDate.match(text).hasMatch()) {
        const QDate day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
        if (day.isValid())
            return QDateTime(day, QTime(0, 0), QTimeZone::utc());
    }
    return std::nullopt;
}
