#pragma once
// The settings keys of call capture and recording.

#include <QString>

namespace callssettings {

// The user's switch of the meeting detector; missing or not a Bool counts as true.
inline const QString kMeetingDetectionEnabled = QStringLiteral("meetingDetectionEnabled");
// Meeting key -> when it was last asked about, seconds since 1970.
inline const QString kMeetingDetectionAsked = QStringLiteral("meetingDetectionAsked");

} // namespace callssettings
