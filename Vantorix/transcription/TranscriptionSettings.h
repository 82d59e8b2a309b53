#pragma once
// The settings keys of transcription, with their defaults. The model choice
// itself is the service client's (api/APISettings.h).

#include "platform/SettingsKey.h"

#include <QString>

namespace transcriptionsettings {

using settings::Key;

// Takes go straight to OpenRouter with the user's own key.
inline const Key<bool> kOpenRouterDirectEnabled{QStringLiteral("openRouterDirectTranscriptionEnabled"), false};

} // namespace transcriptionsettings
