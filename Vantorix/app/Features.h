#pragma once
// The program's features in launch order: the one list of what each
// subsystem starts at the launch, stops at the quit and keeps busy.

#include "shell/FeatureList.h"

#include <memory>

class UpdateEngine;

namespace wiring {

struct FeatureCores;
class TrayDictation;

struct FeatureParts {
    TrayDictation &dictation;
    FeatureCores &cores;
    UpdateEngine *updates = nullptr; // none: the updater is not available
    std::unique_ptr<Feature> urlHandler; // the tray application's "vantorix:" links; none: not available
    std::unique_ptr<Feature> applicationInFront; // busy while a window of the application is in front
};

FeatureList applicationFeatures(FeatureParts parts);

} // namespace wiring
