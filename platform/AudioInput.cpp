#include "platform/AudioInput.h"

#include <atomic>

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
namespace {
std::atomic<AudioInput *> g_shared{nullptr};
}
AudioInput *shared()
{
    return g_shared.load();
}
void installShared(AudioInput *input)
{
    g_shared.store(input);
}
} // namespace audioinput
