#include "app/TrayWiring.h"
#include "app/RunningDelegate.h"

#include "app/AppServices.h"

#include "app/AccountWiring.h"
#include "app/DictionaryPagesWiring.h"
#include "shell/AppDelegate.h"
#include "shell/FeatureRoles.h"
#include "app/FloatingBarWiring.h"
#include "app/HotkeyWiring.h"
#include "app/InsertionWiring.h"
#include "app/ServiceWiring.h"
#include "shell/UpdateEngine.h"
#include "shell/UpdaterDelegate.h"

#include "account/PlanStore.h"
#include "account/SignInCallback.h"
#include "api/RuntimeConfigManager.h"
#include "clipboard/core/ProjectsStore.h"
#include "app/ClipboardStoreWiring.h"
#include "app/FeatureContext.h"
#include "floatingbar/NotchIslandController.h"
#include "platform/ScreenProvider.h"
#include "floatingbar/ScreenGlowController.h"
#include "foundation/DetachedTask.h"
#include "foundation/FileLog.h"
#include "foundation/SessionCredentialStore.h"
#include "foundation/TokenReadAhead.h"
#include "foundation/ToastType.h"
#include "hotkeys/HotkeyHandler.h"
#include "insertion/DictationPasteController.h"
#include "pipeline/ContentViewModel.h"
#include "pipeline/TranscriptRouter.h"
#include "transcription/WebSocketService.h"
#include "voicecommands/core/VoiceShortcutList.h"

#include "platform/Clock.h"
#include "platform/Permissions.h"
#include "platform/UserDefaults.h"
#include "platform/desktop/Accessibility.h"

#include <QPointer>

#include <utility>

namespace wiring {

namespace {

TakeControl::MicrophoneAccess microphoneAccess(Permissions::Status status)
{
    switch (status) {
    case Permissions::Status::Authorized:
    case Permissions::Status::Limited:
        return TakeControl::MicrophoneAccess::Authorized;
    case Permissions::Status::NotDetermined:
        return TakeControl::MicrophoneAccess::NotDetermined;
    case Permissions::Status::Denied:
        return TakeControl::MicrophoneAccess::Denied;
    case Permissions::Status::Restricted:
        return TakeControl::MicrophoneAccess::Restricted;
    }
    return TakeControl::MicrophoneAccess::NotDetermined;
}

// A feature of one step that needs the pipeline: the step does nothing until
// the launch has made it.
class PipelineStep : public Feature {
public:
    PipelineStep(TrayDictation &dictation, QString name) : m_dictation(dictation), m_name(std::move(name)) {}
    QString name() const override { return m_name; }

protected:
    DictationShell *pipeline() const { return m_dictation.shell(); }
    ContentViewModel *viewModel() const { return m_dictation.viewModel(); }

private:
    TrayDictation &m_dictation;
    QString m_name;
};

// The island, the glow and the paste controller belong to the pipeline;
// these steps connect them to its view model (again: each connects once).
class NotchIsland : public PipelineStep {
public:
    NotchIsland(TrayDictation &d, QString name) : PipelineStep(d, std::move(name)) {}
    void start() override
    {
        if (DictationShell *d = pipeline())
            d->surfaces->island->attach(d->viewModel.get());
    }
};

class ScreenGlow : public PipelineStep {
public:
    explicit ScreenGlow(TrayDictation &d) : PipelineStep(d, QStringLiteral("screen glow")) {}
    void start() override
    {
        if (DictationShell *d = pipeline())
            d->surfaces->glow->attach(d->viewModel.get());
    }
};

class PasteController : public PipelineStep {
public:
    explicit PasteController(TrayDictation &d) : PipelineStep(d, QStringLiteral("paste controller")) {}
    void start() override
    {
        DictationShell *d = pipeline();
        if (d && !d->insertion->controller().isTracking())
            d->insertion->controller().startTracking();
    }
};

class AudioEngine : public PipelineStep {
public:
    explicit AudioEngine(TrayDictation &d) : PipelineStep(d, QStringLiteral("audio engine")) {}
    void start() override
    {
        if (ContentViewModel *vm = viewModel())
            vm->prewarmAudioEngine();
    }
};

class UnsentRecordingsOnQuit : public PipelineStep {
public:
    explicit UnsentRecordingsOnQuit(TrayDictation &d) : PipelineStep(d, QStringLiteral("unsent recordings")) {}
    bool hasSomethingToStop() const override { return viewModel(); }
    void stop() override { viewModel()->keepAwaitedTakeOnQuit(); }
};

class TranscriptionSocket : public Feature {
public:
    explicit TranscriptionSocket(AppServices &app) : m_app(app) {}
    QString name() const override { return QStringLiteral("transcription socket"); }
    void stop() override { m_app.socket().disconnect(); }

private:
    AppServices &m_app;
};

class SessionCheck : public PipelineStep, public shellroles::Account {
public:
    SessionCheck(AppServices &app, TrayDictation &d) : PipelineStep(d, QStringLiteral("session check")), m_app(app) {}
    void verifyExistingSession(std::function<void()> done) override
    {
        DictationShell *d = pipeline();
        if (!d) {
            done();
            return;
        }
        auto run = [](AccountShell *account, std::function<void()> done) -> QCoro::Task<void> {
            co_await account->verifyExistingSession();
            done();
        };
        startDetached(run(d->account.get(), std::move(done)), QStringLiteral("[TrayWiring] session check"));
    }
    void whenTokenRead(QObject *context, std::function<void(const std::optional<QString> &)> then) override
    {
        SessionCredentialStore *credentials = &m_app.credentials();
        m_app.tokenReadAhead().whenAnswered(
            context, [credentials, then = std::move(then)] { then(credentials->loadAccessToken()); });
    }
    void refreshPlan() override
    {
        if (DictationShell *d = pipeline())
            startDetached(d->account->planStore().refresh(true), QStringLiteral("[TrayWiring] plan refresh"));
    }
    void handleSignedIn(const VantorixConnectSession &session, const QString &email) override
    {
        if (DictationShell *d = pipeline())
            d->account->signInCallback().handleSignedIn(session, email);
    }

private:
    AppServices &m_app;
};

class VoiceCommands : public PipelineStep {
public:
    explicit VoiceCommands(TrayDictation &d) : PipelineStep(d, QStringLiteral("voice commands")) {}
    void start() override
    {
        if (DictationShell *d = pipeline())
            d->voiceShortcuts->loadIfNeeded();
    }
};

class ClipboardHotkeys : public PipelineStep {
public:
    explicit ClipboardHotkeys(TrayDictation &d) : PipelineStep(d, QStringLiteral("clipboard hotkeys")) {}
    void stop() override
    {
        if (DictationShell *d = pipeline())
            d->hotkeys->clipboardKeys->stopListening();
    }
};

// The selected text of the focused field of another application: none
// without Accessibility trust, without a focused element within half a
// second, or in a password field.
class FocusedSelection : public PipelineStep, public shellroles::FocusedSelection {
public:
    explicit FocusedSelection(TrayDictation &d) : PipelineStep(d, QStringLiteral("focused field selection")) {}
    QCoro::Task<std::optional<QString>> selectedText() override
    {
        DictationShell *d = pipeline();
        if (!d)
            co_return std::nullopt;
        // The program's layer, which outlives the pipeline the awaits may see go.
        Accessibility &accessibility = d->app.accessibility();
        if (!accessibility.isTrusted())
            co_return std::nullopt;
        QPointer<DictationPasteController> controller(&d->insertion->controller());
        const std::optional<DictationPasteController::Focused> focused = co_await controller->focusedElement(500);
        if (!focused || !controller)
            co_return std::nullopt;
        const ElementState state = co_await accessibility.state(focused->element, ElementState::Detail::Text, 500);
        if (!state.exists || state.secure || !controller)
            co_return std::nullopt;
        co_return co_await controller->selectedText(focused->element);
    }
};

// A settings file that cannot be written (a full disk) keeps the changes in
// memory: the user is told why, and the file is tried again every
// kSettingsRetryMs until it is written. What became of a file the settings
// could not use as they found it (set aside, left unread) is told once.
class SettingsFile : public Feature {
public:
    static constexpr double kToastSeconds = 8;

    SettingsFile(UserDefaults &defaults, Scheduler &scheduler, TrayDictation &dictation)
        : m_defaults(defaults), m_scheduler(scheduler), m_dictation(dictation)
    {}
    ~SettingsFile() override
    {
        m_defaults.setWriteFailureObserver({});
        m_defaults.setNoticeObserver({});
    }
    QString name() const override { return QStringLiteral("settings file"); }
    void start() override
    {
        // Told on the thread that changed a setting: shown on this one.
        m_defaults.setWriteFailureObserver([this](const QString &reason) {
            QMetaObject::invokeMethod(
                &m_context, [this, reason] { failed(reason); }, Qt::QueuedConnection);
        });
        m_defaults.setNoticeObserver([this](const QString &sentence) {
            QMetaObject::invokeMethod(
                &m_context, [this, sentence] { tell(sentence); }, Qt::QueuedConnection);
        });
    }
    bool hasSomethingToStop() const override { return m_retry != 0; }
    void stop() override
    {
        m_scheduler.cancel(std::exchange(m_retry, 0));
        m_defaults.synchronize();
    }

private:
    void failed(const QString &reason)
    {
        if (ContentViewModel *viewModel = m_dictation.viewModel())
            viewModel->showToastMessage(QStringLiteral("Your settings could not be saved (%1). Your changes are "
                                                       "kept and saved as soon as they can be.")
                                            .arg(reason),
                                        ToastType::Error, kToastSeconds);
        retryLater();
    }
    void tell(const QString &sentence)
    {
        if (ContentViewModel *viewModel = m_dictation.viewModel())
            viewModel->showToastMessage(sentence, ToastType::Error, kToastSeconds);
    }
    void retryLater()
    {
        if (m_retry != 0)
            return;
        m_retry = m_scheduler.schedule(kSettingsRetryMs, &m_context, [this] {
            m_retry = 0;
            if (!m_defaults.synchronize())
                retryLater();
        });
    }

    UserDefaults &m_defaults;
    Scheduler &m_scheduler;
    TrayDictation &m_dictation;
    QObject m_context; // cancels a pending retry or toast when this goes
    Scheduler::TimerId m_retry = 0;
};

class Updater : public Feature, public shellroles::UpdateCheck {
public:
    Updater(UpdateEngine *engine, TrayDictation &dictation) : m_engine(engine), m_dictation(dictation) {}
    ~Updater() override { QObject::disconnect(m_installFailed); }
    QString name() const override { return QStringLiteral("updater"); }
    void start() override
    {
        if (!m_engine)
            return;
        // The user was told the update would install: a failed install says so
        // (the current version stays).
        QObject::disconnect(m_installFailed);
        m_installFailed = QObject::connect(
            m_engine, &UpdateEngine::installFailed, m_engine, [this](const QString &message) {
                if (ContentViewModel *vm = m_dictation.viewModel())
                    vm->showToastMessage(message, ToastType::Error, kInstallFailedToastSeconds);
            });
        if (const auto reason = m_engine->offReason()) {
            verboseLog(QStringLiteral("[TrayWiring] %1").arg(*reason));
            return;
        }
        auto run = [](QPointer<UpdateEngine> engine) -> QCoro::Task<void> {
            if (engine)
                co_await engine->check();
        };
        startDetached(run(m_engine), QStringLiteral("[TrayWiring] check"));
    }
    void checkForUpdates(std::function<void(const QString &)> tell) override
    {
        if (!m_engine)
            return;
        auto run = [](QPointer<UpdateEngine> engine, std::function<void(const QString &)> tell) -> QCoro::Task<void> {
            const UpdateEngine::CheckResult result = co_await engine->check();
            tell(result.message);
        };
        startDetached(run(m_engine, std::move(tell)), QStringLiteral("[TrayWiring] check"));
    }

private:
    static constexpr double kInstallFailedToastSeconds = 8.0;
    QPointer<UpdateEngine> m_engine;
    TrayDictation &m_dictation;
    QMetaObject::Connection m_installFailed;
};

} // namespace

TrayDictation::TrayDictation(Maker maker) : m_maker(std::move(maker)) {}

TrayDictation::~TrayDictation() = default;

void TrayDictation::make()
{
    m_shell = m_maker();
}

ContentViewModel *TrayDictation::viewModel() const
{
    return m_shell ? m_shell->viewModel.get() : nullptr;
}

TakeControl *TrayDictation::takeControl() const
{
    return m_shell ? m_shell->takeControl.get() : nullptr;
}

void TrayDictation::connectCallbacks()
{
    if (m_shell)
        m_shell->connectHooks();
}

// The insertion side's record of the application in front: read when the
// pipeline is made and again whenever the popover opens.
void TrayDictation::refreshActiveAutoEnterTarget()
{
    if (m_shell)
        m_shell->insertion->refreshActiveAutoEnterTarget();
}

void TrayDictation::release()
{
    m_shell.reset();
}

std::unique_ptr<DictationShell> makeTrayDictationShell(AppServices &app, TrayDictation &dictation,
                                                       const RunningDelegate &running)
{
    const RunningDelegate *delegate = &running;
    TakeControl::Hooks take;
    take.showFloatingBar = [delegate] {
        if (AppDelegate *d = delegate->get())
            d->showFloatingBar();
    };
    take.isTerminating = [delegate] {
        AppDelegate *d = delegate->get();
        return d && d->isTerminating();
    };
    // The microphone's permission, as the account's permissions report it.
    TrayDictation *pipeline = &dictation;
    take.microphoneAccess = [pipeline] {
        DictationShell *d = pipeline->shell();
        return d ? microphoneAccess(d->account->permissions().microphoneStatus())
                 : TakeControl::MicrophoneAccess::Authorized;
    };
    take.requestMicrophoneAccess = [pipeline](std::function<void(bool)> done) {
        if (DictationShell *d = pipeline->shell())
            d->account->permissions().requestMicrophoneAccess(std::move(done));
        else
            done(false);
    };
    take.showMicrophonePermissionWindow = [delegate] {
        if (AppDelegate *d = delegate->get())
            d->showMicrophonePermissionPrompt();
    };
    // The surfaces' clicks lead to the delegate's windows.
    FloatingSurfaceHooks surfaces;
    surfaces.showSignInPrompt = [delegate] {
        if (AppDelegate *d = delegate->get())
            d->showSignInPrompt(std::nullopt);
    };
    // The take and the surfaces ask the platform's permissions, as the account does.
    auto shell = std::make_unique<DictationShell>(app, ContentViewModel::Services{}, std::move(take),
                                                  std::move(surfaces), &app.permissions());
    AccountShell *account = shell->account.get();
    // The accessibility bus is asked in the background; its answer reaches
    // the view model (and through it the bar and the menu) when it changes.
    ContentViewModel *vm = shell->viewModel.get();
    QObject::connect(&account->permissions(), &Permissions::changed, vm, [vm] { vm->refreshAccessibilityStatus(); });
    account->permissions().refresh();
    connectDictionaryTriggers(shell->router->hooks(), running);
    return shell;
}

std::unique_ptr<Feature> purgeOldTakesFeature(const FeatureContext &context)
{
    AppServices &app = context.services;
    return std::make_unique<LaunchAction>(QStringLiteral("purge old takes"), [&app] { wiring::purgeOldTakes(app); });
}

std::unique_ptr<Feature> projectsHubFeature(const FeatureContext &context,
                                            std::shared_ptr<ClipboardStoreParts> clipboard)
{
    AppServices &app = context.services;
    // The package's projects hub gets the store's host functions and the cached list.
    return std::make_unique<LaunchAction>(QStringLiteral("projects hub"),
                                          [&app, clipboard] { app.projects().bindHub(clipboard->projectsHub()); });
}

std::unique_ptr<Feature> notchIslandFeature(const FeatureContext &context)
{
    // Its line in the log says what it does on this desktop: a screen without
    // a camera notch shows the takes on the floating bar only.
    bool notched = false;
    for (const ScreenInfo &screen : context.services.screens().screens())
        notched = notched || screen.safeAreaTop > 0;
    return std::make_unique<NotchIsland>(context.dictation,
                                         notched ? QStringLiteral("notch island")
                                                 : QStringLiteral("notch island (no screen has a notch: takes show "
                                                                  "on the floating bar)"));
}

std::unique_ptr<Feature> screenGlowFeature(const FeatureContext &context)
{
    return std::make_unique<ScreenGlow>(context.dictation);
}

std::unique_ptr<Feature> pasteControllerFeature(const FeatureContext &context)
{
    return std::make_unique<PasteController>(context.dictation);
}

std::unique_ptr<Feature> audioEngineFeature(const FeatureContext &context)
{
    return std::make_unique<AudioEngine>(context.dictation);
}

std::unique_ptr<Feature> unsentRecordingsFeature(const FeatureContext &context)
{
    return std::make_unique<UnsentRecordingsOnQuit>(context.dictation);
}

std::unique_ptr<Feature> transcriptionSocketFeature(const FeatureContext &context)
{
    return std::make_unique<TranscriptionSocket>(context.services);
}

std::unique_ptr<Feature> sessionCheckFeature(const FeatureContext &context)
{
    return std::make_unique<SessionCheck>(context.services, context.dictation);
}

std::unique_ptr<Feature> voiceCommandsFeature(const FeatureContext &context)
{
    return std::make_unique<VoiceCommands>(context.dictation);
}

std::unique_ptr<Feature> runtimeConfigurationFeature(const FeatureContext &context)
{
    AppServices &app = context.services;
    return std::make_unique<LaunchAction>(QStringLiteral("runtime configuration"),
                                          [&app] { app.runtimeConfig().refreshIfStale(); });
}

std::unique_ptr<Feature> projectsAvailabilityFeature(const FeatureContext &context)
{
    AppServices &app = context.services;
    return std::make_unique<LaunchAction>(QStringLiteral("projects availability"),
                                          [&app] { app.projects().updateAvailability(); });
}

std::unique_ptr<Feature> settingsFileFeature(const FeatureContext &context)
{
    return std::make_unique<SettingsFile>(context.services.defaults(), context.scheduler, context.dictation);
}

std::unique_ptr<Feature> clipboardHotkeysFeature(const FeatureContext &context)
{
    return std::make_unique<ClipboardHotkeys>(context.dictation);
}

std::unique_ptr<Feature> focusedSelectionFeature(const FeatureContext &context)
{
    return std::make_unique<FocusedSelection>(context.dictation);
}

std::unique_ptr<Feature> updaterFeature(const FeatureContext &context, UpdateEngine *updates)
{
    TrayDictation &dictation = context.dictation;
    return std::make_unique<Updater>(updates, dictation);
}

} // namespace wiring
