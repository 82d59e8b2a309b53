#include "Holdwell/recentmedia/RecentMediaLogging.h"

Q_LOGGING_CATEGORY(lcRecentMedia, "vantorix.recentmedia")
