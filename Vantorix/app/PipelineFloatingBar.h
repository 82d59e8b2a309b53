#pragma once
// The floating-bar role of the application delegate over the pipeline's own
// surfaces (shell/FloatingBarWiring.h): the bar, its status (flashes, the
// demo) and its window. The pipeline is looked up when asked, since the
// delegate makes it during its launch.

#include "shell/ShellRoles.h"

#include <functional>

namespace wiring {
struct DictationShell;
}

class PipelineFloatingBar : public shellroles::FloatingBar {
public:
    explicit PipelineFloatingBar(std::function<wiring::DictationShell *()> pipeline);
    void showBar() override;
    void close() override;
    bool exists() const override;
    void flashLimitReached() override;
    void refresh() override;
    void showDemo(double seconds) override;

private:
    std::function<wiring::DictationShell *()> m_pipeline;
};
