#pragma once
// Settings keys of the chat views, with their defaults and bounds.

#include "platform/SettingsKey.h"

#include <QString>

namespace chatviewssettings {

// The Chat Hub's sidebar width in points.
inline const settings::Key<double> kHubSidebarWidth{QStringLiteral("chatHub.sidebarWidth"), 300};
inline constexpr double kHubSidebarMin = 220;
inline constexpr double kHubSidebarMax = 520;

} // namespace chatviewssettings
