#pragma once
// Settings keys of the chat views, with their defaults and bounds.

#include <QString>

namespace chatviewssettings {

// The Chat Hub's sidebar width in points.
inline const QString kHubSidebarWidth = QStringLiteral("chatHub.sidebarWidth");
inline constexpr double kHubSidebarWidthDefault = 300;
inline constexpr double kHubSidebarMin = 220;
inline constexpr double kHubSidebarMax = 520;

} // namespace chatviewssettings
