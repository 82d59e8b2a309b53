#include "voicecommands/core/VoiceCommandInputs.h"
