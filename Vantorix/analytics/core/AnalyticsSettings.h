#pragma once
// The settings keys of time tracking, with their defaults.

#include "platform/SettingsKey.h"

#include <QString>
#include <QVariantMap>

namespace analyticssettings {

using settings::Key;
using settings::read;
using settings::write;

// Recording of application time is on (set from the service's time settings).
inline const Key<bool> timeAnalyticsEnabled{QStringLiteral("timeAnalyticsEnabled"), false};
// Window titles are recorded with the sessions.
inline const Key<bool> timeAnalyticsTitles{QStringLiteral("timeAnalyticsTitles"), false};
// The words per minute of the user's typing test (also written to the legacy suites).
inline const Key<qint64> testedTypingWPM{QStringLiteral("testedTypingWPM"), 0};

// A dictionary of "yyyy-MM-dd" (the local day) to the words dictated that day
// (the dictation adds to it; pipelinesettings names the same key).
inline const Key<QVariantMap> dailyProductivityWords{QStringLiteral("dailyProductivityWords"), QVariantMap()};
// The all-time word count (the dictation adds to it; pipelinesettings names the same key).
inline const Key<qint64> totalWordsTranscribed{QStringLiteral("total_words_transcribed"), 0};

} // namespace analyticssettings
