#pragma once
// The settings keys of the meetings feature.

#include "platform/SettingsKey.h"

namespace meetingssettings {

using settings::Key;

// Offer notes when a call starts: the settings card writes it, the call
// detector reads it; on unless a Bool is stored.
inline const Key<bool> kMeetingDetectionEnabled{QStringLiteral("meetingDetectionEnabled"), true};

} // namespace meetingssettings
