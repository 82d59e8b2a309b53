#pragma once
// The context a feature's factory is given, over a test's AppServices: the
// tray's dictation (made at its "make" by `maker`; none: never made) and the
// navigation over the dictation's pipeline.

#include "app/AppServices.h"
#include "app/FeatureContext.h"
#include "app/PipelineNavigation.h"
#include "app/TrayWiring.h"
#include "insertion/AppSettings.h"

namespace testsupport {

struct FeatureRig {
    explicit FeatureRig(AppServices &app, wiring::TrayDictation::Maker maker = {})
        : dictation(std::move(maker)),
          navigation([this] { return dictation.shell(); }), context{app, dictation, navigation, app.settings(),
                                                                    app.scheduler()}
    {}
    FeatureRig(const FeatureRig &) = delete;
    FeatureRig &operator=(const FeatureRig &) = delete;

    wiring::TrayDictation dictation;
    PipelineNavigation navigation;
    wiring::FeatureContext context;
};

} // namespace testsupport
