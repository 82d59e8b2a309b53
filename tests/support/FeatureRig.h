#pragma once
// The context a feature's factory is given, over a test's AppServices: the
// tray's dictation (made at its "make" by `maker`; none: never made), the
// delegate's slot (empty until the test sets it), the one-per-program objects
// of the features and the navigation over the dictation's pipeline.

#include "app/AppServices.h"
#include "app/FeatureContext.h"
#include "app/FeatureCoresWiring.h"
#include "app/PipelineNavigation.h"
#include "app/RunningDelegate.h"
#include "app/TrayWiring.h"
#include "insertion/AppSettings.h"

namespace testsupport {

struct FeatureRig {
    explicit FeatureRig(AppServices &app, wiring::TrayDictation::Maker maker = {})
        : dictation(std::move(maker)), cores(app, running), navigation([this] { return dictation.shell(); }),
          context{app, dictation, navigation, app.settings(), app.scheduler(), cores}
    {}
    FeatureRig(const FeatureRig &) = delete;
    FeatureRig &operator=(const FeatureRig &) = delete;

    wiring::TrayDictation dictation;
    wiring::RunningDelegate running;
    wiring::FeatureCores cores;
    PipelineNavigation navigation;
    wiring::FeatureContext context;
};

} // namespace testsupport
