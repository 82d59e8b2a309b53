#pragma once
// This computer's own dictation statistics: the words per local day that the
// dictation adds under "dailyProductivityWords", the tested typing speed, and
// the time saved that follows from them (typing the words at that speed).

#include "analytics/core/DailyProductivityPoint.h"

#include <QDateTime>
#include <QMap>
#include <QString>
#include <optional>

class UserDefaults;

namespace localproductivity {

// The speed assumed when none was tested.
constexpr qint64 kDefaultWPM = 40;

// "testedTypingWPM" when above 0: stored as a number, or as a text holding a
// whole decimal number ("55"); none otherwise (0, "-3", "fast").
std::optional<qint64> loadTestedTypingWPM(const UserDefaults &defaults);
// Seconds that typing the words takes at `wpm`, else the tested speed, else 40.
double timeSaved(qint64 words, std::optional<qint64> wpm, const UserDefaults &defaults);
// The stored day words ("yyyy-MM-dd" of the local day → words); values that
// are not whole numbers are skipped.
QMap<QString, qint64> wordsByDay(const UserDefaults &defaults);
// Exactly `days` points, one per local day, oldest first, the last one the
// day of `end`; days without dictation hold 0 words.
QList<DailyProductivityPoint> localPoints(int days, const UserDefaults &defaults, const QDateTime &end);

} // namespace localproductivity
