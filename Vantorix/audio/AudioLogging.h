#pragma once
// The log category of the audio subsystem ("vantorix.audio"), for warnings that
// go to the console whatever the verbose switch says.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcAudio)
