#pragma once
// The settings keys the service client writes from the runtime configuration,
// with their defaults. The model pickers and the audio settings of higher
// subsystems read and write the same keys through this header.

#include "platform/SettingsKey.h"

#include <QString>

namespace apisettings {

using settings::Key;

// The transcription model, and whether the user chose it (then the service's
// default no longer replaces it).
inline const Key<QString> kSelectedModel{QStringLiteral("selectedModel"), QStringLiteral("microsoft/mai-transcribe-2")};
inline const Key<bool> kUserOverrodeSelectedModel{QStringLiteral("userOverrodeSelectedModel"), false};
// The recording quality preset's raw value, and whether the user chose it.
inline const Key<QString> kAudioQualityPreset{QStringLiteral("audioQualityPreset"), QString()};
inline const Key<bool> kUserOverrodeAudioQualityPreset{QStringLiteral("userOverrodeAudioQualityPreset"), false};
// The chat model, and whether the user chose it.
inline const Key<QString> kDefaultChatModel{QStringLiteral("defaultChatModel"), QString()};
inline const Key<bool> kUserOverrodeDefaultChatModel{QStringLiteral("userOverrodeDefaultChatModel"), false};
// When the runtime configuration was last fetched (seconds since the epoch), and its version.
inline const Key<double> kRuntimeConfigLastFetchedAt{QStringLiteral("runtimeConfigLastFetchedAt"), 0};
inline const Key<qint64> kRuntimeConfigLastVersion{QStringLiteral("runtimeConfigLastVersion"), 0};

// A PEM file of certificate authorities trusted besides the system's (a
// company's own authority, a test service's); empty: the system's alone.
inline const Key<QString> kTrustedAuthoritiesFile{QStringLiteral("vantorix_trusted_authorities_file"), QString()};

} // namespace apisettings
