#pragma once
// The settings keys of time tracking, with their defaults.

#include "platform/SettingsKey.h"

#include <QString>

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

} // namespace analyticssettings
