#pragma once
// The notification-card role of the application delegate over the pipeline's
// cards (shell/FloatingBarWiring.h). The pipeline's surfaces already show the
// view model's toasts as cards, so the delegate leaves the toasts to them.

#include "shell/ShellRoles.h"

#include <functional>

namespace wiring {
struct DictationShell;
}

class PipelineCards : public shellroles::NotificationCards {
public:
    explicit PipelineCards(std::function<wiring::DictationShell *()> pipeline);
    std::optional<QString> post(const QString &message) override;
    void dismiss(const QString &id) override;
    void showExample() override;
    bool followsToasts() const override;

private:
    std::function<wiring::DictationShell *()> m_pipeline;
};
