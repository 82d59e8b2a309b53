#pragma once
// The log category of the clipboard store package ("vantorix.holdwell").

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcHoldwell)
