#pragma once
// Take files and the statistics every finished take adds to.

#include "platform/NotificationName.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

class NotificationCenter;
class UserDefaults;

namespace takes {

// "<application support>/Takes", created on first use (a failure is ignored).
QString takesDirectory();
// "recording_<seconds since 1970 with fractional digits>.wav".
QString takeFileName(const QDateTime &now);

// Seconds of audio in the file; 0 when it cannot be opened or has no rate.
double audioFileDuration(const QString &path);

// Deletes every item of `directory` older than `maxAgeSeconds`. The age is
// taken from the creation time, else from the last change (a file system
// without creation times must not lose fresh takes).
void purgeOldTakes(const QString &directory, double maxAgeSeconds, const QDateTime &now);

// Words are the non-empty pieces between white space and line breaks (any
// Unicode white space).
int wordCount(const QString &text);

// Adds `count` words (ignored when 0 or less) to the day's entry of
// "dailyProductivityWords" (key "yyyy-MM-dd" of the local day).
void addDailyProductivityWords(qint64 count, const QDateTime &on, UserDefaults &defaults);

// Posted (no object) after a finished take's words were added to the totals;
// the pages that show the statistics reload on it.
inline const notifications::Name<> kProductivityStatsChanged{QStringLiteral("ProductivityStatsChanged")};

// Adds the transcript's words and 1.5 s saved per word to the totals, and
// posts kProductivityStatsChanged.
void updateProductivityStats(const QString &transcript, UserDefaults &defaults, NotificationCenter &notifications,
                             const QDateTime &now);

// The localized name of the frontmost application, or "Unknown".
QString frontmostApplicationName();
// The focus service installs its reader; without one the answer is "Unknown".
void installFrontmostApplicationReader(std::function<std::optional<QString>()> reader);

} // namespace takes
