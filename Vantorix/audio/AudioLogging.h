#pragma once
// The log category of the audio subsystem ("vantorix.audio"). The program's message handler
// writes its warnings to the file log whatever the verbose switch says, and its
// debug and info lines only while the switch is on (shell/LoggingWiring.h).

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcAudio)
