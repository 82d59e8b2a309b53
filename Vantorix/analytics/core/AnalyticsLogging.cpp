#include "analytics/core/AnalyticsLogging.h"

Q_LOGGING_CATEGORY(lcAnalytics, "vantorix.analytics")
