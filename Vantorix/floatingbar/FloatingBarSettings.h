#pragma once
// Settings keys of the floating surfaces, with their defaults.

#include <QString>

namespace floatingbarsettings {

// Text "notch", "bottom" or "glow"; anything else means "notch".
inline const QString kPlacement = QStringLiteral("vantorix.floatingBar.placement");
// Bool; missing (or not a Bool) means on.
inline const QString kHaptics = QStringLiteral("vantorix.floatingBar.haptics");
inline constexpr bool kHapticsDefault = true;
// Developer setting: a camera notch faked on the primary screen, as
// "<width>x<height>" in points ("185x32"); empty or missing: none.
inline const QString kFakeNotch = QStringLiteral("vantorix.developer.fakeNotch");
// Session keys read by the status.
inline const QString kConnectedUserEmail = QStringLiteral("connected_user_email");

} // namespace floatingbarsettings
