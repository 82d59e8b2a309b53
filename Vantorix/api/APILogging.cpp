#include "api/APILogging.h"

Q_LOGGING_CATEGORY(lcApi, "vantorix.api")
