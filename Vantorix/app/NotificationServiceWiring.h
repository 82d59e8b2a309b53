#pragma once
// The desktop notifications of the agent and the service's alerts over the
// socket: the notification service and its approval cards, owned by their
// feature, which configures them at the launch's first step.

#include "shell/Feature.h"

#include <memory>

namespace wiring {

struct FeatureContext;

std::unique_ptr<Feature> notificationServiceFeature(const FeatureContext &context);

} // namespace wiring
