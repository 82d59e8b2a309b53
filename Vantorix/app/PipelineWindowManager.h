#pragma once
// The window-manager role of the application delegate over the window manager
// of the pipeline's surfaces (shell/FloatingBarWiring.h): the desktop window
// (the account's), the Chat Hub, the compact sign-in panel and the microphone
// prompt. The pipeline is looked up when asked, since the delegate makes it
// during its launch.

#include "shell/ShellRoles.h"

#include <functional>

namespace wiring {
struct DictationShell;
}

class PipelineWindowManager : public shellroles::WindowManager {
public:
    explicit PipelineWindowManager(std::function<wiring::DictationShell *()> pipeline);
    void showMainWindow() override;
    bool isMainWindowVisible() const override;
    void showChatHub() override;
    void
    showCompactSignIn(const QString &headline,
                      std::function<void(const VantorixConnectSession &, const QString &email)> onSignedIn) override;
    void showMicrophonePermissionPrompt() override;

private:
    shellroles::WindowManager *role() const;

    std::function<wiring::DictationShell *()> m_pipeline;
};
