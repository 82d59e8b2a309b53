#pragma once
// The day of an analytics point as the service sends it: an internet
// date-time with or without fractional seconds, or a full date ("yyyy-MM-dd",
// midnight UTC). Nothing for any other text.

#include <QDateTime>
#include <QString>
#include <optional>

std::optional<QDateTime> parseDailyProductivityDate(const QString &text);
