#pragma once
// The settings keys of the history page.

#include "platform/SettingsKey.h"

#include <QString>

namespace homesettings {

using settings::Key;
using settings::read;
using settings::write;

// The history page's device filter, as the raw value of its HistoryDevice
// ("" for every device).
inline const Key<QString> historyDevice{QStringLiteral("vantorix.history.device"), QString()};

} // namespace homesettings
