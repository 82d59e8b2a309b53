#include "app/AccountWindows.h"

#include "foundation/DetachedTask.h"

#include "app/AccountWiring.h"
#include "app/AppServices.h"
#include "app/DesktopWiring.h"

#include "account/LoginEmailSteps.h"
#include "account/PermissionHelpController.h"
#include "account/PlanStore.h"
#include "account/SignInCallback.h"
#include "account/SignInHeadline.h"
#include "account/BrowserSignIn.h"
#include "account/views/ConnectConfirmPrompt.h"
#include "account/views/MicrophonePermissionPrompt.h"
#include "account/views/PermissionHelpBar.h"
#include "account/views/SignInPanel.h"
#include "desktop/views/DesktopWindow.h"
#include "foundation/SessionCredentialStore.h"
#include "pipeline/ContentViewModel.h"

#include "foundation/FileLog.h"

#include "platform/NotificationCenter.h"
#include "platform/Permissions.h"
#include "platform/UrlOpener.h"

#include <QMetaObject>
#include <QThread>

namespace wiring {

AccountWindows::AccountWindows(AccountShell &account, QObject *parent) : AccountWindows(account, Options{}, parent) {}

AccountWindows::AccountWindows(AccountShell &account, Options options, QObject *parent)
    : QObject(parent), m_account(account), m_options(std::move(options))
{
    m_account.makeHelpPanel = [](PermissionHelpController &controller) -> std::unique_ptr<HelpPanelHost> {
        return std::make_unique<PermissionHelpBar>(controller);
    };
    m_microphone = std::make_unique<MicrophonePermissionPrompt>(
        [this] { m_account.showPermissionHelp(PrivacyPane::Microphone); });
    connect(&m_account.signInCallback(), &SignInCallback::confirmationRequested, this, [this](const QString &email) {
        if (m_confirm)
            m_confirm->deleteLater();
        SignInCallback *callback = &m_account.signInCallback();
        m_confirm = new ConnectConfirmPrompt(email, [callback](bool accept) { callback->confirmConnection(accept); });
        m_confirm->show();
        m_confirm->raise();
    });
}

AccountWindows::~AccountWindows()
{
    if (m_panel)
        delete m_panel.data();
    if (m_confirm)
        delete m_confirm.data();
}

DesktopWindow &AccountWindows::desktopWindow()
{
    if (!m_desktop)
        m_desktop = makeDesktopWindow(m_account, m_options);
    return *m_desktop;
}

void AccountWindows::showDesktopWindow()
{
    DesktopWindow &window = desktopWindow();
    window.show();
    window.raise();
    window.activateWindow();
}

bool AccountWindows::isDesktopWindowVisible() const
{
    return m_desktop && m_desktop->isVisible();
}

void AccountWindows::showCompactSignIn(const QString &message,
                                       std::function<void(const VantorixConnectSession &)> onSignedIn)
{
    if (m_panel && !m_panel->isClosing()) {
        m_panel->present();
        return;
    }
    AccountShell *account = &m_account;
    CompactSignInView::Deps d;
    d.reason = message;
    d.onWebSignIn = [account](const QString &provider) {
        startDetached(account->browserSignIn().startBrowserSignIn(provider),
                      QStringLiteral("[AccountWindows] browser sign-in"));
    };
    d.onSignedIn = std::move(onSignedIn);
    d.makeEmailSteps = [account](std::function<void(const VantorixConnectSession &)> signedIn,
                                 std::function<void()> onBack) {
        return new LoginEmailSteps(account->emailStepHooks(std::move(signedIn), std::move(onBack)), true);
    };
    d.openLink = [account](const QUrl &url) { account->opener().open(url); };
    d.webSite = account->webSite();
    QPointer<AccountWindows> self(this);
    auto *panel = new SignInPanel(std::move(d), [self](SignInPanel *closed) {
        closed->deleteLater();
        if (!self || self->m_panel != closed)
            return; // an older panel: the current one stays
        self->m_panel = nullptr;
        QObject::disconnect(self->m_panelWatch);
    });
    m_panel = panel;
    closePanelWhenSignedIn();
    panel->present();
}

void AccountWindows::closePanelWhenSignedIn()
{
    QObject::disconnect(m_panelWatch);
    ContentViewModel *vm = &m_account.viewModel();
    m_panelWatch = connect(
        vm, &ContentViewModel::userEmailChanged, this,
        [this, vm] {
            const auto token = m_account.app().credentials().loadAccessToken();
            if (!vm->userEmail().isEmpty() && token && !token->isEmpty() && m_panel)
                m_panel->dismiss();
        },
        Qt::QueuedConnection);
}

void AccountWindows::closeAccessibilityPermissionWindow()
{
    if (QThread::currentThread() != thread()) {
        QPointer<AccountWindows> self(this);
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (self)
                    self->closeAccessibilityPermissionWindow();
            },
            Qt::QueuedConnection);
        return;
    }
    if (!accessibilityPermissionWindow)
        return;
    accessibilityPermissionWindow->hide();
    accessibilityPermissionWindow->close();
    accessibilityPermissionWindow = nullptr;
    if (m_account.permissions().accessibilityTrusted())
        m_account.notifications().post(kUpdateAccessibilityStatus);
    verboseLog(QStringLiteral("✅ Accessibility permission prompt closed"));
}

void AccountWindows::showSignInPrompt(const std::optional<QString> &context)
{
    if (isDesktopWindowVisible()) {
        showDesktopWindow();
        return;
    }
    AccountShell *account = &m_account;
    showCompactSignIn(compactSignInHeadline(context),
                      [account](const VantorixConnectSession &session) { account->handleSignedIn(session); });
}

} // namespace wiring

#include "moc_AccountWindows.cpp"
