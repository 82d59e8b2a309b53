#pragma once
// The program's features in launch order: the one list of what each
// subsystem starts at the launch, stops at the quit and keeps busy.

#include "shell/FeatureList.h"

#include <functional>
#include <memory>

class UpdateEngine;

namespace wiring {

struct FeatureContext;

// What only the tray application brings to the list; each left empty is "not available".
struct TrayFeatures {
    UpdateEngine *updates = nullptr;
    std::unique_ptr<Feature> urlHandler; // the tray application's "vantorix:" links
    std::unique_ptr<Feature> applicationInFront; // busy while a window of the application is in front
    std::function<void(bool on)> commandModeBadge; // command mode shown on the status item
};

// Every feature's factory is given `context`.
FeatureList applicationFeatures(const FeatureContext &context, TrayFeatures tray = {});

} // namespace wiring
