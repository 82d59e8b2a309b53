#include "app/PipelineWindowManager.h"

#include "app/FloatingBarWiring.h"
#include "app/ServiceWiring.h"

PipelineWindowManager::PipelineWindowManager(std::function<wiring::DictationShell *()> pipeline)
    : m_pipeline(std::move(pipeline))
{}

shellroles::WindowManager *PipelineWindowManager::role() const
{
    wiring::DictationShell *d = m_pipeline ? m_pipeline() : nullptr;
    return d && d->surfaces ? &d->surfaces->windowManagerRole() : nullptr;
}

void PipelineWindowManager::showMainWindow()
{
    if (shellroles::WindowManager *r = role())
        r->showMainWindow();
    else
        shellroles::logNotAvailable(QStringLiteral("desktop window"));
}

bool PipelineWindowManager::isMainWindowVisible() const
{
    shellroles::WindowManager *r = role();
    return r && r->isMainWindowVisible();
}

void PipelineWindowManager::showChatHub()
{
    if (shellroles::WindowManager *r = role())
        r->showChatHub();
    else
        shellroles::logNotAvailable(QStringLiteral("chat hub"));
}

void PipelineWindowManager::showCompactSignIn(
    const QString &headline, std::function<void(const VantorixConnectSession &, const QString &)> onSignedIn)
{
    if (shellroles::WindowManager *r = role())
        r->showCompactSignIn(headline, std::move(onSignedIn));
    else
        shellroles::logNotAvailable(QStringLiteral("sign-in panel"));
}

void PipelineWindowManager::showMicrophonePermissionPrompt()
{
    if (shellroles::WindowManager *r = role())
        r->showMicrophonePermissionPrompt();
    else
        shellroles::logNotAvailable(QStringLiteral("microphone permission prompt"));
}
