#pragma once
// The application delegate's navigation over the pipeline's own
// (DictationShell::navigation), looked up when asked, since the delegate makes
// the pipeline during its launch.

#include "desktop/Navigation.h"

#include <functional>

namespace wiring {
struct DictationShell;
}

class PipelineNavigation : public Navigation {
public:
    explicit PipelineNavigation(std::function<wiring::DictationShell *()> pipeline);
    void open(AppTab tab, PageRequest request = {}) override;

private:
    std::function<wiring::DictationShell *()> m_pipeline;
};
