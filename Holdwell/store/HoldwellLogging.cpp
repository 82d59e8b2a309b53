#include "Holdwell/store/HoldwellLogging.h"

Q_LOGGING_CATEGORY(lcHoldwell, "vantorix.holdwell")
