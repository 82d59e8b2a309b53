#pragma once
// Settings of the local models.

#include "platform/SettingsKey.h"

namespace localmodelssettings {
using settings::Key;

// The model hub the on-device chat model is downloaded from; empty: the web
// origin's "/modelhub".
inline const Key<QString> kModelHubURL{QStringLiteral("localModelHubURL"), QString()};
// The chat model's repository on the hub.
inline const Key<QString> kChatModelRepository{QStringLiteral("localChatModelRepository"),
                                               QStringLiteral("vantorix/gemma-4-e2b-torch")};
} // namespace localmodelssettings
