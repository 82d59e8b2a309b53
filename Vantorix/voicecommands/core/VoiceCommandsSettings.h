#pragma once
// The settings keys of voice actions (the intent router), with their
// defaults. AppSettings publishes them as properties.

#include "platform/SettingsKey.h"

#include <QString>

namespace voicecommandssettings {

using settings::Key;

inline const Key<bool> kOrvelRoutingEnabled{QStringLiteral("orvelRoutingEnabled"), true};
inline const Key<QString> kOrvelProjectPath{QStringLiteral("orvelProjectPath"), QString()};
inline const Key<double> kOrvelActionThreshold{QStringLiteral("orvelActionThreshold"), 0.6};
inline const Key<bool> kOrvelPrefilterEnabled{QStringLiteral("orvelPrefilterEnabled"), true};
inline const Key<bool> kOrvelActionsOnlyInCommandMode{QStringLiteral("orvelActionsOnlyInCommandMode"), false};
// The local stand-in of the classification service (its origin); empty: the hosted one.
inline const Key<QString> kLocalRouterURL{QStringLiteral("localRouterURL"), QString()};
// The classifier's model; nothing in the program writes it.
inline const Key<QString> kOrvelModel{QStringLiteral("orvelModel"), QStringLiteral("orvel-latest")};
// The send-to triggers, each off until the user turns it on.
inline const Key<bool> kSendToChatGPTEnabled{QStringLiteral("sendToChatGPTEnabled"), false};
inline const Key<bool> kSendToClaudeEnabled{QStringLiteral("sendToClaudeEnabled"), false};
inline const Key<bool> kSendToClaudeCodeEnabled{QStringLiteral("sendToClaudeCodeEnabled"), false};

} // namespace voicecommandssettings
