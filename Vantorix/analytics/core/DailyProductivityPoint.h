#pragma once
// The analytics pages' record of one day.

#include <QDateTime>

struct DailyProductivityPoint {
    QDateTime date;
    qint64 words = 0; // words dictated that day
    double timeSaved = 0.0; // time saved that day

    friend bool operator==(const DailyProductivityPoint &, const DailyProductivityPoint &) = default;
};
