#include "platform/audio/AudioInput.h"

#include "platform/InstalledInstance.h"

bool AudioInput::isDefaultInputBluetooth() const
{
    const auto d = defaultDevice();
    return d && d->bluetooth;
}

std::optional<QString> AudioInput::builtInMicrophoneID() const
{
    for (const AudioInputDevice &d : devices())
        if (d.builtIn)
            return d.id;
    return std::nullopt;
}

namespace audioinput {
AudioInput *shared()
{
    return installedInstance<AudioInput>().load();
}
void installShared(AudioInput *input)
{
    installedInstance<AudioInput>().store(input);
}
} // namespace audioinput

#include "moc_AudioInput.cpp"
