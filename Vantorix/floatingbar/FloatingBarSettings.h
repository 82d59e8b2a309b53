#pragma once
// Settings keys of the floating surfaces, with their defaults.

#include "platform/SettingsKey.h"

#include <QString>

namespace floatingbarsettings {

using settings::Key;

// Text "notch", "bottom" or "glow"; anything else means "notch".
inline const Key<QString> kPlacement{QStringLiteral("vantorix.floatingBar.placement"), QStringLiteral("notch")};
// Bool; missing (or not a Bool) means on.
inline const Key<bool> kHaptics{QStringLiteral("vantorix.floatingBar.haptics"), true};
// Developer setting: a camera notch faked on the primary screen, as
// "<width>x<height>" in points ("185x32"); empty or missing: none.
inline const Key<QString> kFakeNotch{QStringLiteral("vantorix.developer.fakeNotch"), QString()};

} // namespace floatingbarsettings
