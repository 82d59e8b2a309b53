#include "audio/AudioLogging.h"

Q_LOGGING_CATEGORY(lcAudio, "vantorix.audio")
