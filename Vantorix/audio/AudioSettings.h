#pragma once
// The settings keys of audio, with their defaults.

#include "platform/SettingsKey.h"

#include <QString>

namespace audiosettings {

using settings::Key;

// The start and stop cues of dictation; on unless a Bool says otherwise.
inline const Key<bool> kDictationSoundsEnabled{QStringLiteral("dictationSoundsEnabled"), true};
// The level bar follows speech only; on unless a Bool says otherwise.
inline const Key<bool> kSpeechOnlyBars{QStringLiteral("vantorix_speech_only_bars"), true};

} // namespace audiosettings
