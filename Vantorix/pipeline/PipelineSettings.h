#pragma once
// The settings keys of dictation: the user's choices the view model loads and
// saves, and the productivity counters, with their defaults.

#include "analytics/core/AnalyticsSettings.h"
#include "platform/SettingsKey.h"
#include "voicecommands/core/VoiceCommandsSettings.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace pipelinesettings {

using settings::Key;

inline const Key<bool> kKeepFillerWords{QStringLiteral("keepFillerWords"), false};
inline const Key<bool> kIsPremiumUser{QStringLiteral("isPremiumUser"), false};
inline const Key<bool> kRealTimePreviewEnabled{QStringLiteral("realTimePreviewEnabled"), false};
inline const Key<bool> kTranslationEnabled{QStringLiteral("translationEnabled"), false};
inline const Key<QString> kSelectedTranslationLanguage{QStringLiteral("selectedTranslationLanguage"),
                                                       QStringLiteral("en")};
// These four read as on unless a Bool is stored.
inline const Key<bool> kPrivacyModeEnabled{QStringLiteral("privacyModeEnabled"), true};
inline const Key<bool> kAutoStartEnabled{QStringLiteral("autoStartEnabled"), true};
inline const Key<bool> kStackOverlappingRecordings{QStringLiteral("stackOverlappingRecordings"), true};
inline const Key<bool> kEnableFunctions{QStringLiteral("enableFunctions"), true};
inline const Key<bool> kChatModeEnabled{QStringLiteral("chatModeEnabled"), true};
inline const Key<QString> kCustomPrompt{QStringLiteral("customPrompt"), QString()};
// The dictation languages (codes), and the one language or "auto" derived from them.
inline const Key<QStringList> kDictationLanguages{QStringLiteral("dictationLanguages"), QStringList()};
inline const Key<QString> kSelectedLanguage{QStringLiteral("selectedLanguage"), QString()};

// ---- Send to an AI application ------------------------------------------------
// Each target's switch: a take that names the application goes to it.
// The send-to triggers' switches are the voice commands' own.
using voicecommandssettings::kSendToChatGPTEnabled;
using voicecommandssettings::kSendToClaudeCodeEnabled;
using voicecommandssettings::kSendToClaudeEnabled;

// ---- Productivity counters ----------------------------------------------------
inline const Key<qint64> &kTotalWordsTranscribed = analyticssettings::totalWordsTranscribed;
inline const Key<double> kTotalTimeSaved{QStringLiteral("total_time_saved"), 0};
// A dictionary of "yyyy-MM-dd" to the words dictated that day.
inline const Key<QVariantMap> &kDailyProductivityWords = analyticssettings::dailyProductivityWords;

} // namespace pipelinesettings
