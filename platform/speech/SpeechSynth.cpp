#include "platform/speech/SpeechSynth.h"

#include "platform/InstalledInstance.h"

namespace speechsynth {
SpeechSynth *shared()
{
    return installedInstance<SpeechSynth>().load();
}
void installShared(SpeechSynth *synth)
{
    installedInstance<SpeechSynth>().store(synth);
}
} // namespace speechsynth
