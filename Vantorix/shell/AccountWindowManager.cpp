#include "shell/AccountWindowManager.h"

#include "shell/AccountWindows.h"
#include "shell/ServiceWiring.h"

#include "account/views/MicrophonePermissionPrompt.h"
#include "api/SignInRecords.h"

namespace {
wiring::AccountWindows *windowsOf(const std::function<wiring::DictationShell *()> &pipeline)
{
    wiring::DictationShell *d = pipeline ? pipeline() : nullptr;
    return d ? d->accountWindows.get() : nullptr;
}
}

AccountWindowManager::AccountWindowManager(std::function<wiring::DictationShell *()> pipeline)
    : m_pipeline(std::move(pipeline))
{
}

void AccountWindowManager::showMainWindow()
{
    if (wiring::AccountWindows *w = windowsOf(m_pipeline))
        w->showDesktopWindow();
    else
        shellroles::logNotAvailable(QStringLiteral("desktop window"));
}

bool AccountWindowManager::isMainWindowVisible() const
{
    wiring::AccountWindows *w = windowsOf(m_pipeline);
    return w && w->isDesktopWindowVisible();
}

void AccountWindowManager::showChatHub()
{
    shellroles::logNotAvailable(QStringLiteral("chat hub"));
}

void AccountWindowManager::showCompactSignIn(
    const QString &headline, std::function<void(const VantorixConnectSession &, const QString &)> onSignedIn)
{
    wiring::AccountWindows *w = windowsOf(m_pipeline);
    if (!w) {
        shellroles::logNotAvailable(QStringLiteral("sign-in panel"));
        return;
    }
    w->showCompactSignIn(headline, [onSignedIn](const VantorixConnectSession &session) {
        if (onSignedIn)
            onSignedIn(session, session.email.value_or(QString()));
    });
}

void AccountWindowManager::showMicrophonePermissionPrompt()
{
    if (wiring::AccountWindows *w = windowsOf(m_pipeline))
        w->microphonePrompt().showMicrophonePermissionPrompt();
    else
        shellroles::logNotAvailable(QStringLiteral("microphone permission prompt"));
}
