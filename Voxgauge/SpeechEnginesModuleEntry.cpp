// The speech engines' module (vantorix_speech_engines.so), which
// audio/SpeechEngineModule opens before the first take: webrtc-audio-processing
// lives here, out of the program's start.

#include "Voxgauge/SpeechBackends.h"

#include <type_traits>

// Fills `backends` with the engines over webrtc-audio-processing; the makers'
// code stays in this module, which is never unloaded.
extern "C" __attribute__((visibility("default"))) void vantorix_speech_backends(SpeechBackends *backends)
{
    static_assert(std::is_same_v<decltype(&vantorix_speech_backends), void (*)(SpeechBackends *)>);
    *backends = SpeechBackends::webrtc();
}
