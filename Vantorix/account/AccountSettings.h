#pragma once
// The notification names of the account screens. Their settings keys (the
// session, the onboarding) are the foundation's: foundation/FoundationSettings.h.

#include <QString>

namespace accountsettings {

// Posted at every poll of the permission help panel.
inline const QString kPermissionsDidRefreshNotification = QStringLiteral("VantorixPermissionsDidRefresh");

} // namespace accountsettings
