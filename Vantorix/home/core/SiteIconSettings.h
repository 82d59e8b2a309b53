#pragma once
// The settings keys of the site icons.

#include "platform/SettingsKey.h"

#include <QString>

namespace siteiconsettings {

using settings::Key;
using settings::read;

// The https origin of the icon service asked for a site's icon after the
// browsers and the site itself ("https://icons.example.net"); empty: none.
inline const Key<QString> iconService{QStringLiteral("vantorix_site_icon_service"), QString()};

} // namespace siteiconsettings
