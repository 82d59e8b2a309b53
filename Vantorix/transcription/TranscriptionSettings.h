#pragma once
// The settings keys of transcription, with their defaults. The model choice
// itself is the service client's (api/APISettings.h).

#include "platform/SettingsKey.h"

#include <QByteArray>
#include <QString>

namespace transcriptionsettings {

using settings::Key;

// Takes go straight to OpenRouter with the user's own key.
inline const Key<bool> kOpenRouterDirectEnabled{QStringLiteral("openRouterDirectTranscriptionEnabled"), false};
// The OpenRouter origin (scheme and host in front of "/api/v1/..."); empty or
// unusable means the hosted one.
inline const Key<QString> kOpenRouterOrigin{QStringLiteral("openRouterOrigin"), QString()};
// The user's own OpenRouter models, a JSON array of {"id", "name"}.
inline const Key<QString> kCustomOpenRouterModels{QStringLiteral("customOpenRouterTranscriptionModels"),
                                                  QStringLiteral("[]")};
// The service's model catalogue as last fetched, a JSON array.
inline const Key<QByteArray> kModelCatalogCache{QStringLiteral("vantorix.modelCatalog.v1"), QByteArray()};

} // namespace transcriptionsettings
