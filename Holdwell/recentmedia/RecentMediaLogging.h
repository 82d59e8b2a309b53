#pragma once
// The log category of the recent media shelf ("vantorix.recentmedia").

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcRecentMedia)
