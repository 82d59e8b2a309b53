#pragma once
// The user-defaults keys the account screens read and write, with their defaults.

#include <QString>

namespace accountsettings {

template<class T>
struct Key {
    QString name;
    T defaultValue;
};

// Written true when the onboarding finishes; absent means false.
inline const Key<bool> kHasCompletedOnboarding{QStringLiteral("has_completed_onboarding"), false};
inline const Key<bool> kIsConnectedToWebapp{QStringLiteral("is_connected_to_webapp"), false};
inline const Key<QString> kConnectedUserEmail{QStringLiteral("connected_user_email"), QString()};
// The contacts upload markers, reset at every sign-in.
inline const Key<bool> kContactsUploaded{QStringLiteral("contactsUploaded"), false};
inline const Key<QString> kContactsUploadSignature{QStringLiteral("contactsUploadSignature"), QString()};
// Developer switch: the web sign-in page on the local machine.
inline const Key<bool> kUseLocalServer{QStringLiteral("useLocalServer"), false};
// Developer setting: the local web origin (ports below 1024 need privileges on Linux).
inline const Key<QString> kLocalWebURL{QStringLiteral("localWebURL"), QStringLiteral("http://localhost:1000")};

// The notification that asks the desktop window for its upgrade page.
inline const QString kOpenUpgradePageNotification = QStringLiteral("VantorixOpenUpgradePage");
// Posted at every poll of the permission help panel.
inline const QString kPermissionsDidRefreshNotification = QStringLiteral("VantorixPermissionsDidRefresh");

} // namespace accountsettings
