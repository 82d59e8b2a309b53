#include "localmodels/LocalModelsLogging.h"

Q_LOGGING_CATEGORY(lcLocalModels, "vantorix.localmodels")
