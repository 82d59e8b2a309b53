#pragma once
// The window-manager role of the application delegate over the account's
// windows (shell/AccountWindows.h) of the running pipeline: the desktop
// window, the compact sign-in panel and the microphone prompt. There is no
// chat hub: it is reported as not available.

#include "shell/ShellRoles.h"

#include <functional>

namespace wiring { struct DictationShell; }

class AccountWindowManager : public shellroles::WindowManager {
public:
    explicit AccountWindowManager(std::function<wiring::DictationShell *()> pipeline);
    void showMainWindow() override;
    bool isMainWindowVisible() const override;
    void showChatHub() override;
    void showCompactSignIn(const QString &headline,
                           std::function<void(const VantorixConnectSession &, const QString &email)> onSignedIn) override;
    void showMicrophonePermissionPrompt() override;

private:
    std::function<wiring::DictationShell *()> m_pipeline;
};
