#include "platform/audio/AudioInput.h"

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

#include "moc_AudioInput.cpp"
