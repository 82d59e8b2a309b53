// The system voice's module (vantorix_system_voice.so), which
// linux/ModuleSpeechSynth opens at the first question to the voice: Qt
// TextToSpeech lives here, out of the program's start.

#include "platform/speech/linux/QtSpeechSynth.h"

// A new voice over Qt TextToSpeech (speechd, else flite); the caller owns it.
// Its type is ModuleSpeechSynth::Make.
extern "C" __attribute__((visibility("default"))) SpeechSynth *vantorix_system_voice_make()
{
    return new QtSpeechSynth();
}
