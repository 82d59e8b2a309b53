#include "pipeline/PipelineLogging.h"

Q_LOGGING_CATEGORY(lcPipeline, "vantorix.pipeline")
