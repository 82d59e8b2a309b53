#include "audio/AudioQualityPresets.h"

#include "api/APISettings.h"

#include "platform/UserDefaults.h"

namespace audioquality {

QList<AudioQualityPreset> allCases()
{
    return {AudioQualityPreset::Compact16k, AudioQualityPreset::Standard24k, AudioQualityPreset::High44k,
            AudioQualityPreset::Hardware};
}

AudioQualityPreset current(const UserDefaults &settings)
{
    const auto raw = settings.string(apisettings::kAudioQualityPreset.name);
    if (raw)
        if (const auto p = AudioQualityPreset::fromRawValue(*raw))
            return *p;
    return AudioQualityPreset::Compact16k;
}

QString title(AudioQualityPreset preset)
{
    switch (preset.value()) {
    case AudioQualityPreset::Compact16k:
        return QStringLiteral("Compact (16 kHz)");
    case AudioQualityPreset::Standard24k:
        return QStringLiteral("Standard (24 kHz)");
    case AudioQualityPreset::High44k:
        return QStringLiteral("High (44.1 kHz)");
    case AudioQualityPreset::Hardware:
        return QStringLiteral("Hardware (native)");
    }
    return {};
}

QString description(AudioQualityPreset preset)
{
    switch (preset.value()) {
    case AudioQualityPreset::Compact16k:
        return QStringLiteral("Smallest files, ideal for transcription. ~85% smaller than Hardware.");
    case AudioQualityPreset::Standard24k:
        return QStringLiteral("Balanced size and fidelity. Good for ASR and lightweight TTS.");
    case AudioQualityPreset::High44k:
        return QStringLiteral("CD-quality mono. Recommended if you plan to train a TTS model.");
    case AudioQualityPreset::Hardware:
        return QStringLiteral("Mic-native float32 WAV. Largest files — useful as a reference.");
    }
    return {};
}

qint64 sizeFor17Seconds(AudioQualityPreset preset)
{
    switch (preset.value()) {
    case AudioQualityPreset::Compact16k:
        return 2LL * 16000 * 17;
    case AudioQualityPreset::Standard24k:
        return 2LL * 24000 * 17;
    case AudioQualityPreset::High44k:
        return 2LL * 44100 * 17;
    case AudioQualityPreset::Hardware:
        return 4LL * 2 * 44100 * 17;
    }
    return 0;
}

TakeFileFormat takeFileFormat(AudioQualityPreset preset, const AudioFormat &input)
{
    TakeFileFormat f;
    switch (preset.value()) {
    case AudioQualityPreset::Compact16k:
        f.sampleRate = 16000;
        break;
    case AudioQualityPreset::Standard24k:
        f.sampleRate = 24000;
        break;
    case AudioQualityPreset::High44k:
        f.sampleRate = 44100;
        break;
    case AudioQualityPreset::Hardware:
        f.encoding = TakeFileFormat::Encoding::nativeFloat;
        f.sampleRate = input.sampleRate;
        f.channelCount = input.channelCount;
        break;
    }
    return f;
}

SettingsModel::SettingsModel(UserDefaults &settings) : m_settings(settings), m_selected(current(settings)) {}

void SettingsModel::choose(AudioQualityPreset preset)
{
    m_selected = preset;
    UserDefaults &d = m_settings;
    UserDefaults::Batch batch(d);
    d.setString(apisettings::kAudioQualityPreset.name, preset.rawValue());
    d.setBool(apisettings::kUserOverrodeAudioQualityPreset.name, true);
}

void SettingsModel::refresh()
{
    m_selected = current(m_settings);
}

} // namespace audioquality
