#pragma once
// The settings keys of the session, the service origins and the log, with
// their defaults. Higher subsystems (the socket, the pipeline, the account
// screens, the tray …) read these through this header.

#include "platform/NotificationName.h"
#include "platform/SettingsKey.h"

#include <QString>

namespace foundationsettings {

using settings::Key;

// ---- The signed-in session ----------------------------------------------------
// Written true when the onboarding finishes; absent means false.
inline const Key<bool> kHasCompletedOnboarding{QStringLiteral("has_completed_onboarding"), false};
inline const Key<bool> kIsConnectedToWebapp{QStringLiteral("is_connected_to_webapp"), false};
inline const Key<QString> kConnectedUserEmail{QStringLiteral("connected_user_email"), QString()};
inline const Key<QString> kConnectedUserId{QStringLiteral("connected_user_id"), QString()};
// The lite session: transcription without an account.
inline const Key<bool> kUseAnonMode{QStringLiteral("useAnonMode"), false};
// The access token as older builds kept it in the settings (now in the keyring).
inline const Key<QString> kLegacyAccessToken{QStringLiteral("access_token"), QString()};
// This computer's device identifier, made once.
inline const Key<QString> kDeviceId{QStringLiteral("vantorix_device_id"), QString()};
// A sibling installation's device identifier, taken over once and then removed.
inline const Key<QString> kSiblingDeviceId{QStringLiteral("murmelin_device_id"), QString()};
// The user's dictionary, as the JSON text the desktop window saves.
inline const Key<QString> kUserDictionary{QStringLiteral("vantorix_dictionary_json"), QString()};
// The contacts upload markers, reset at every sign-in and sign-out.
inline const Key<bool> kContactsUploaded{QStringLiteral("contactsUploaded"), false};
inline const Key<QString> kContactsUploadSignature{QStringLiteral("contactsUploadSignature"), QString()};

// ---- Service origins (developer settings) -------------------------------------
// Requests go to the local server instead of the hosted one.
inline const Key<bool> kUseLocalServer{QStringLiteral("useLocalServer"), false};
// Posted (any object) after kUseLocalServer changed; the pages that read the
// service reload.
inline const notifications::Name<> kLocalServerModeChanged{QStringLiteral("LocalServerModeChanged")};
// The local server's REST origin.
inline const Key<QString> kLocalNodeURL{QStringLiteral("localNodeURL"), QStringLiteral("http://localhost:1001")};
// The local web origin (ports below 1024 need privileges on Linux).
inline const Key<QString> kLocalWebURL{QStringLiteral("localWebURL"), QStringLiteral("http://localhost:1000")};

// The hosted service's REST origin in place of this build's (empty: the
// build's). Taken only as an https origin, or an http one on this computer,
// with nothing after the port; another value leaves the build's origin.
inline const Key<QString> kHostedAPIOrigin{QStringLiteral("vantorix_hosted_api_origin"), QString()};

// ---- Logging ------------------------------------------------------------------
// The verbose switch of the console and file log.
inline const Key<bool> kVerboseLogging{QStringLiteral("vantorix_verbose_logging"), false};

} // namespace foundationsettings
