#include "app/DictionaryPagesWiring.h"

#include "app/AccountWiring.h"
#include "app/Pages.h"
#include "app/RunningDelegate.h"

#include "foundation/DetachedTask.h"
#include "home/core/PasteIntoLastApp.h"
#include "foundation/FoundationSettings.h"
#include "foundation/SessionCredentialStore.h"
#include "foundation/VantorixSessionManager.h"
#include "insertion/DictationPasteController.h"
#include "pages/DictionaryVoiceTrigger.h"
#include "pages/RecordPageModel.h"
#include "pages/WorkflowBrowserStore.h"
#include "pages/views/RecordPage.h"
#include "pages/views/WorkflowsPage.h"
#include "pipeline/ContentViewModel.h"
#include "shell/AppDelegate.h"
#include "platform/NotificationCenter.h"
#include "platform/Paths.h"
#include "platform/UrlOpener.h"
#include "transcription/ServiceEndpoints.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPointer>

namespace wiring {

void pasteIntoLastApplication(DictationPasteController &controller, ContentViewModel &viewModel, const QString &text)
{
    QPointer<ContentViewModel> vm(&viewModel);
    pasteTextIntoLastApp(text, controller, [vm](const PasteToast &t) {
        if (vm)
            vm->showToastMessage(t.message, t.kind == PasteToast::Kind::Success ? ToastType::Success : ToastType::Info,
                                 t.longestSeconds);
    });
}

void connectDictionaryTriggers(TranscriptRouter::Hooks &router, const RunningDelegate &running)
{
    const RunningDelegate *delegate = &running;
    router.dictionaryTriggerAction = [](const QString &text) -> std::optional<int> {
        if (const auto action = dictionaryvoicetrigger::action(text))
            return int(*action);
        return std::nullopt;
    };
    router.handleDictionaryTrigger = [delegate](int action) {
        if (AppDelegate *d = delegate->get())
            d->openDictionaryPage(AppDelegate::DictionaryAction(action));
    };
}

void addRecordPage(DesktopPages &pages, PageParts &parts)
{
    QPointer<ContentViewModel> vm(&parts.account.viewModel());
    QPointer<DictationPasteController> controller(parts.options.pasteController);
    DesktopPage page;
    page.make = [vm, controller](const PageActions &) -> QWidget * {
        if (!vm)
            return nullptr;
        RecordPageModel::Sources sources;
        sources.copy = [](const QString &text) { QGuiApplication::clipboard()->setText(text); };
        if (controller)
            sources.pasteIntoLastApp = [vm, controller](const QString &text) {
                if (vm && controller)
                    pasteIntoLastApplication(*controller, *vm, text);
            };
        auto *model = new RecordPageModel(*vm, std::move(sources));
        auto *view = new RecordPage(*model);
        model->setParent(view);
        return view;
    };
    pages.add(AppTab::Transcribe, std::move(page));
}

void addWorkflowsPage(DesktopPages &pages, PageParts &parts)
{
    UserDefaults *defaults = &parts.account.defaults();
    UrlOpener *opener = &parts.account.opener();
    WorkflowBrowserStore::Sources sources;
    sources.editorPath =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("vantorix-workflow-editor"));
    sources.dataRoot = QDir(Paths::applicationSupport()).filePath(QStringLiteral("WorkflowEditor"));
    sources.cacheRoot = QDir(Paths::caches()).filePath(QStringLiteral("WorkflowEditor"));
    sources.origin = [defaults] {
        return QUrl(settings::read(*defaults, foundationsettings::kUseLocalServer) ? localWebBaseURL(*defaults)
                                                                                   : hostedWebOrigin());
    };
    sources.origins = [defaults] { return QList<QUrl>{QUrl(hostedWebOrigin()), QUrl(localWebBaseURL(*defaults))}; };
    sources.openOutside = [opener](const QUrl &url) { opener->open(url); };
    // Tests run as root with the engine's sandbox off; the program never switches it off itself.
    if (qEnvironmentVariableIsSet("VANTORIX_WORKFLOW_EDITOR_NO_SANDBOX"))
        sources.environment = {QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX=1"),
                               QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu")};
    auto *store = new WorkflowBrowserStore(*defaults, std::move(sources), &parts.owner);
    QPointer<WorkflowBrowserStore> s(store);
    QPointer<ContentViewModel> vm(&parts.account.viewModel());
    const auto email = [vm]() -> std::optional<QString> {
        const QString e = vm ? vm->userEmail() : QString();
        return e.trimmed().isEmpty() ? std::nullopt : std::optional(e);
    };
    // The account signing out is the last one signed in: its e-mail is gone
    // from the view model by the time the sign-out is told.
    auto lastEmail = std::make_shared<std::optional<QString>>(email());
    QObject::connect(vm, &ContentViewModel::userEmailChanged, store, [s, email, lastEmail] {
        const std::optional<QString> e = email();
        if (e)
            *lastEmail = e;
        // Signing out ends the editor itself (below): no editor for a guest meanwhile.
        if (s && s->hasEditor() && e)
            s->configure(e);
    });
    parts.account.notifications().observe(foundationsettings::kLocalServerModeChanged, store, [s, email] {
        if (s && s->hasEditor())
            s->configure(email());
    });
    parts.account.notifications().observe(VantorixSessionManager::kSessionInvalidatedNotification, store,
                                          [s, lastEmail](const SessionInvalidation &invalidation) {
                                              if (!s || invalidation.reason != QLatin1String("Signed out"))
                                                  return;
                                              startDetached(s->clearWebsiteData(*lastEmail),
                                                            QStringLiteral("[DictionaryPagesWiring] clear web data"));
                                              lastEmail->reset();
                                          });
    DesktopPage page;
    page.make = [s, email](const PageActions &) -> QWidget * { return s ? new WorkflowsPage(*s, email) : nullptr; };
    // The editor's window stays embedded between showings.
    page.kept = true;
    pages.add(AppTab::Workflows, std::move(page));
}

} // namespace wiring
