#pragma once
// The settings keys of agent mode, with their defaults. AppSettings
// publishes them as properties.

#include "platform/SettingsKey.h"

#include <QString>

namespace agentsettings {

using settings::Key;

inline const Key<bool> kCommandEnabled{QStringLiteral("agentCommandEnabled"), true};
// The spoken phrase that starts agent mode; blank reads as the fallback.
inline const Key<QString> kTriggerPhrase{QStringLiteral("agentTriggerPhrase"), QStringLiteral("agent")};
inline const Key<bool> kSpeakResponses{QStringLiteral("agentSpeakResponses"), true};
inline const Key<QString> kVoiceIdentifier{QStringLiteral("agentVoiceIdentifier"), QString()};
inline const Key<double> kSpeechRate{QStringLiteral("agentSpeechRate"), 0.5};
inline const Key<QString> kTTSEngine{QStringLiteral("agentTTSEngine"), QStringLiteral("kokoro")};
inline const Key<QString> kKokoroVoice{QStringLiteral("agentKokoroVoice"), QStringLiteral("af_heart")};
inline const Key<bool> kHandsFree{QStringLiteral("agentHandsFree"), true};
// The speech recogniser of agent mode and direct transcription: "server" or a model.
inline const Key<QString> kASREngine{QStringLiteral("agentASREngine"), QStringLiteral("server")};
// The nudge towards the notification settings was shown (once, whatever the answer).
inline const Key<bool> kNotificationNudgeShown{QStringLiteral("vantorix_notif_settings_nudge_shown"), false};

} // namespace agentsettings
