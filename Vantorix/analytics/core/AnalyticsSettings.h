#pragma once
// The settings keys of time tracking, with their defaults.

#include "platform/UserDefaults.h"

#include <QString>

namespace analyticssettings {

struct BoolKey {
    QString name;
    bool defaultValue;
};

// Recording of application time is on (set from the service's time settings).
inline const BoolKey timeAnalyticsEnabled{QStringLiteral("timeAnalyticsEnabled"), false};
// Window titles are recorded with the sessions.
inline const BoolKey timeAnalyticsTitles{QStringLiteral("timeAnalyticsTitles"), false};

inline bool read(const UserDefaults &d, const BoolKey &k)
{
    return d.contains(k.name) ? d.boolValue(k.name) : k.defaultValue;
}
inline void write(UserDefaults &d, const BoolKey &k, bool v)
{
    d.setBool(k.name, v);
}

} // namespace analyticssettings
