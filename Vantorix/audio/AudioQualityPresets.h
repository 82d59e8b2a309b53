#pragma once
// What each recording quality preset means for a take: its take-file format,
// its title, description and 17-second size for the settings rows, and the
// user's current choice.

#include "platform/audio/AudioInput.h"
#include "audio/TakeFileWriter.h"
#include "transcription/core/AudioQualityPreset.h"

#include <QList>
#include <QString>

class UserDefaults;

namespace audioquality {

// The four presets in the order of the settings rows.
QList<AudioQualityPreset> allCases();
// The stored choice; compact16k when missing or not a known raw value.
AudioQualityPreset current(const UserDefaults &settings);

QString title(AudioQualityPreset preset);
QString description(AudioQualityPreset preset);
// Bytes of 17 seconds of audio in the preset's format, as the rows show it.
qint64 sizeFor17Seconds(AudioQualityPreset preset);

// The take file's format for a take whose tap delivers `input`.
TakeFileFormat takeFileFormat(AudioQualityPreset preset, const AudioFormat &input);

// The settings section's state: the selected preset and the row action.
class SettingsModel {
public:
    explicit SettingsModel(UserDefaults &settings);
    AudioQualityPreset selectedPreset() const { return m_selected; }
    bool isSelected(AudioQualityPreset preset) const { return preset == m_selected; }
    // The row's action: stores the choice and marks it as the user's own.
    void choose(AudioQualityPreset preset);
    // Reads the stored preset again (each time the section is shown).
    void refresh();

private:
    UserDefaults &m_settings;
    AudioQualityPreset m_selected;
};

} // namespace audioquality
