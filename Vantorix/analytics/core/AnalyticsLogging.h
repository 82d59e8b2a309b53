#pragma once
// The log category of time tracking and analytics ("vantorix.analytics"). The
// program's message handler writes its warnings to the file log whatever the
// verbose switch says.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcAnalytics)
