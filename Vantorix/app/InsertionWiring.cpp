#include "app/InsertionWiring.h"

#include "app/AppServices.h"
#include "home/core/SiteFavicon.h"

#include "insertion/ActiveAutoEnterRowModel.h"
#include "insertion/AppClassification.h"
#include "insertion/ActiveAutoEnterTarget.h"
#include "insertion/AutoSendSuggestionController.h"
#include "insertion/DictationPasteController.h"
#include "insertion/DictationPasteEntry.h"
#include "insertion/OwnTextInput.h"
#include "insertion/PasteConditions.h"
#include "insertion/core/DictationTextRules.h"
#include "pipeline/ContentViewModel.h"
#include "pipeline/DictationPreferences.h"
#include "pipeline/TakeFiles.h"
#include "screencontext/browserpage/BrowserVerdicts.h"
#include "insertion/views/ActiveAutoEnterPanelController.h"
#include "insertion/views/AutoEnterOnCard.h"
#include "insertion/views/FocusedOwnTextInput.h"
#include "app/AccountWindows.h"
#include "app/AccountWiring.h"
#include "account/PermissionHelpController.h"
#include "app/FloatingBarWiring.h"

#include "account/PrivacyPane.h"
#include "floatingbar/CompactNotificationController.h"
#include "floatingbar/FloatingBarStatus.h"
#include "floatingbar/TakeFlash.h"

#include "audio/DictationSounds.h"
#include "insertion/AppSettings.h"
#include "foundation/FileLog.h"

#include "platform/desktop/Accessibility.h"
#include "platform/Clock.h"
#include "platform/FrontmostApplication.h"
#include "platform/desktop/InputEventMonitor.h"
#include "platform/desktop/OnDemandInputEventMonitor.h"
#include "platform/UserDefaults.h"
#include "platform/desktop/KeySender.h"
#include "platform/desktop/Pasteboard.h"
#include "platform/desktop/FocusEvents.h"
#include "platform/desktop/linux/AtspiFocusEvents.h"
#include "platform/desktop/linux/LinuxAccessibility.h"
#include "platform/desktop/linux/LinuxFrontmostApplication.h"
#include "platform/desktop/linux/QtPasteboard.h"
#include "platform/desktop/linux/XcbPasteRequests.h"
#include "platform/desktop/linux/XInputEventMonitor.h"
#include "platform/desktop/linux/XTestKeySender.h"
#include "platform/linux/LinuxPermissions.h"
#include "platform/desktop/linux/XTestPointerClicks.h"
#include "platform/desktop/linux/LinuxSystemControl.h"
#include "platform/SystemControl.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <atomic>

namespace {

// The desktop's browsers, as the verdicts ask for them. A desktop that names
// none is said once in the log: no application counts as a browser then, so
// no page is read of it (the site rules, a meeting link in a browser tab).
std::optional<QStringList> knownBrowsers()
{
    std::optional<QStringList> browsers = BrowserVerdicts::browserHandlers();
    static std::atomic<bool> said = false;
    if ((!browsers || browsers->isEmpty()) && !said.exchange(true))
        verboseLog(QStringLiteral("[InsertionWiring] No web browser is known: no installed application opens https "
                                  "addresses or web pages (the desktop's .desktop entries). Browser pages are not "
                                  "read, and no meeting in a browser tab is offered."));
    return browsers;
}

} // namespace

namespace wiring {

void installFrontmostNameReader(FrontmostApplication &applications)
{
    takes::installFrontmostApplicationReader([&applications]() -> std::optional<QString> {
        const std::optional<RunningApplication> app = applications.frontmost();
        if (!app || app->name.isEmpty())
            return std::nullopt;
        return app->name;
    });
}

TranscriptRouter::Hooks insertionRouterHooks()
{
    TranscriptRouter::Hooks hooks;
    hooks.applyTextRules = [](const QString &text) {
        return DictationTextRules::lowercaseDomains(DictationTextRules::applySlashRule(text));
    };
    return hooks;
}

void installDesktopServices(AppServices &app, bool headless)
{
    if (headless) {
        // A headless run has the clipboard and the application in front, and
        // no accessibility layer, typed keys, clicks or system controls:
        // dictated text is left on the clipboard.
        static LinuxFrontmostApplication frontmost;
        static QtPasteboard pasteboard;
        AppServices::DesktopLayers layers;
        layers.applications = &frontmost;
        layers.pasteboard = &pasteboard;
        app.useDesktop(AppServices::Desktop::None, layers);
        verboseLog(QStringLiteral("[InsertionWiring] accessibility and typed keys: not available in a headless run; "
                                  "dictated text stays on the clipboard"));
        installFrontmostNameReader(frontmost);
        static BrowserVerdicts browsers(&knownBrowsers);
        classification::installBrowserVerdicts(&browsers);
        return;
    }
    // Without a display the frontmost-application reader stays "not
    // available" and says so; without an accessibility bus nothing is
    // trusted and texts end on the clipboard.
    static LinuxFrontmostApplication frontmost;
    static LinuxAccessibility accessibility;
    static XTestKeySender keys;
    static QtPasteboard pasteboard;
    // The clipboard's requests are seen on Qt's own X connection, which
    // serves the clipboard.
    static SystemClock requestsClock;
    static XcbPasteRequests pasteRequests(requestsClock);
    static XTestPointerClicks pointer;
    // Typed keys need no one's consent on X11: the automation permission is
    // whether the display takes them, looked at when it is first shown (the
    // key sender opens its connection then).
    if (auto *permissions = qobject_cast<LinuxPermissions *>(&app.permissions()))
        permissions->setAutomationProbe([] { return keys.isAvailable(); });
    installFrontmostNameReader(frontmost);
    static BrowserVerdicts browsers(&knownBrowsers);
    classification::installBrowserVerdicts(&browsers);
    static LinuxSystemControl system(frontmost, keys);
    // The real desktop announces its focus changes over AT-SPI. No monitor of
    // the user's keys is given: the insertion side opens one of its own for
    // each watch after a paste.
    AppServices::DesktopLayers layers;
    layers.applications = &frontmost;
    layers.pasteboard = &pasteboard;
    layers.accessibility = &accessibility;
    layers.keys = &keys;
    layers.pointer = &pointer;
    layers.system = &system;
    if (pasteRequests.isAvailable())
        layers.pasteRequests = &pasteRequests;
    else if (QGuiApplication::platformName() == QLatin1String("xcb"))
        verboseLog(QStringLiteral("[InsertionWiring] clipboard requests: not available; windows off the "
                                  "accessibility bus get typed keys"));
    app.useDesktop(AppServices::Desktop::Real, layers);
}

namespace {
// The desktop's own monitor of the user's keys, for one watch at a time.
class InstalledInputEventMonitor : public InputEventMonitor {
public:
    explicit InstalledInputEventMonitor(InputEventMonitor &installed) : m_installed(installed) {}
    bool start(Handler handler) override { return m_installed.start(std::move(handler)); }
    void stop() override { m_installed.stop(); }

private:
    InputEventMonitor &m_installed;
};

// The user's keys while the insertion side watches after a paste: the
// monitor of a simulated desktop (tests), else XInput 2 on the X11 display,
// opened for the watch and closed after it.
OnDemandInputEventMonitor::Opener keyEventOpener(AppServices &app)
{
    Clock &clock = app.clock();
    if (InputEventMonitor *installed = app.desktopLayers().userKeys)
        return [installed] { return std::make_unique<InstalledInputEventMonitor>(*installed); };
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return {};
    return [&clock]() -> std::unique_ptr<InputEventMonitor> {
        auto x = std::make_unique<XInputEventMonitor>(clock);
        if (!x->isAvailable())
            return nullptr;
        return x;
    };
}
} // namespace

namespace {
// The program's answers to the insertion controller: its settings, the view
// model's take (no keys while one starts or records, its dictionary) and the
// program's own text inputs.
class ProgramPasteConditions : public PasteConditions {
public:
    ProgramPasteConditions(AppSettings &settings, const QPointer<ContentViewModel> &viewModel, const OwnTextInput &own)
        : m_settings(settings), m_vm(viewModel), m_own(own)
    {}
    bool allowsKeyboardEvents() const override
    {
        return m_vm && !m_vm->isRecording() && !m_vm->take().isStartingRecording;
    }
    bool isTrackingEnabled() const override { return m_settings.pasteToLastInput(); }
    bool spacesAfterSentenceEnd() const override { return m_settings.spaceAfterSentenceEnd(); }
    QStringList dictionaryWords() const override
    {
        return m_vm ? m_vm->preferences().dictionaryWords() : QStringList();
    }
    // A text input of ours counts as a focused field (the transcript is typed,
    // not routed as a request); the tracking still never remembers it.
    bool ownTextInputFocused() const override { return m_own.isFocused(); }

private:
    AppSettings &m_settings;
    const QPointer<ContentViewModel> &m_vm;
    const OwnTextInput &m_own;
};
} // namespace

InsertionSide::InsertionSide(AppServices &app)
    : m_app(app), m_ownInput(std::make_unique<FocusedOwnTextInput>()),
      m_keyEvents(std::make_unique<OnDemandInputEventMonitor>(keyEventOpener(app))),
      m_userInput(std::make_unique<OnDemandInputEventMonitor>(keyEventOpener(app))),
      m_context(std::make_unique<QObject>())
{
    const qint64 ownPid = QCoreApplication::applicationPid();
    AppSettings &settings = app.settings();
    m_conditions = std::make_unique<ProgramPasteConditions>(settings, m_vm, *m_ownInput);
    if (app.desktop() == AppServices::Desktop::Real)
        m_focusEvents = std::make_unique<AtspiFocusEvents>();
    m_controller = std::make_unique<DictationPasteController>(DictationPasteController::Services{
        app.accessibility(), app.frontmostApplication(), app.keySender(), app.pasteboard(), app.clock(),
        app.scheduler(), ownPid, m_conditions.get(), app.nameTagger(), m_focusEvents.get(), m_userInput.get(),
        app.desktopLayers().pasteRequests});

    m_suggestion = std::make_unique<AutoSendSuggestionController>(
        AutoSendSuggestionController::Services{*m_controller, app.frontmostApplication(), *m_keyEvents, settings,
                                               app.defaults(), app.clock(), app.scheduler()});
    QObject::connect(m_controller.get(), &DictationPasteController::manualPasteConfirmed, m_suggestion.get(),
                     &AutoSendSuggestionController::watchAfterPaste);
    m_controller->startTracking();

    m_activeTarget = std::make_unique<ActiveAutoEnterTarget>(
        ActiveAutoEnterTarget::Services{app.frontmostApplication(), app.accessibility(), ownPid});
    m_activeRow = std::make_unique<ActiveAutoEnterRowModel>(*m_activeTarget, settings);
    // The site's icon is fetched as soon as the site is known, before the row shows it.
    ActiveAutoEnterTarget *target = m_activeTarget.get();
    AppServices *services = &app;
    QObject::connect(target, &ActiveAutoEnterTarget::changed, target, [target, services] {
        if (target->site())
            services->siteFavicons().request(*target->site());
    });
    refreshActiveAutoEnterTarget();
}

void InsertionSide::attach(ContentViewModel &viewModel)
{
    if (m_entry)
        return;
    m_vm = &viewModel;
    m_entry = std::make_unique<DictationPasteEntry>(
        DictationPasteEntry::Services{*m_controller, m_app.frontmostApplication(), m_app.accessibility(),
                                      m_app.keySender(), m_app.pasteboard(), m_app.clock(), m_app.scheduler(),
                                      m_app.settings(), QCoreApplication::applicationPid(), *m_ownInput},
        &viewModel);
    AppServices *app = &m_app;
    QObject::connect(m_entry.get(), &DictationPasteEntry::pasteSucceeded, m_entry.get(), [app] {
        if (DictationSounds::isEnabled(app->defaults()))
            app->sounds().playStop();
    });
}

FocusSnapshot InsertionSide::focusSnapshot()
{
    FocusSnapshot snapshot;
    if (const auto info = m_controller->focusedFieldInfo())
        snapshot.fieldInfo = *info;
    snapshot.textInputFocused = m_controller->isTextInputFocused();
    return snapshot;
}

QCoro::Task<FocusSnapshot> InsertionSide::readFocusSnapshot()
{
    // The focus as it is now, not as the last tick saw it: a take started
    // right after the user moved to another field is dictated into that one.
    co_await m_controller->rememberFocusedField(200);
    co_return focusSnapshot();
}

void InsertionSide::refreshActiveAutoEnterTarget()
{
    m_activeTarget->refresh();
}

namespace {
QImage applicationIcon(const QString &iconName)
{
    if (iconName.isEmpty() || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return {};
    const QIcon icon = QIcon::fromTheme(iconName);
    return icon.isNull() ? QImage() : icon.pixmap(46, 46).toImage();
}

// Follows the popover's window: the Auto Enter panel appears with it and goes with it.
class PopoverFollower : public QObject {
public:
    PopoverFollower(InsertionSide &side, QObject *sideAlive, QWidget *popover, std::function<void()> dismiss)
        : QObject(popover), m_side(side), m_alive(sideAlive), m_popover(popover), m_dismiss(std::move(dismiss))
    {
        popover->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_popover || !m_alive || !m_side.autoEnterPanel())
            return false;
        if (event->type() == QEvent::Show) {
            // The delegate has refreshed the application in front before it showed the popover.
            m_side.autoEnterPanel()->show(m_popover, m_popover, m_dismiss);
        } else if (event->type() == QEvent::Hide) {
            m_side.autoEnterPanel()->close();
        }
        return false;
    }

private:
    InsertionSide &m_side;
    QPointer<QObject> m_alive; // gone with the insertion side
    QWidget *m_popover;
    std::function<void()> m_dismiss;
};
} // namespace

void InsertionSide::attachAutoEnterPanel(QWidget *popover, std::function<void()> dismiss)
{
    if (!popover)
        return;
    if (!m_panel)
        m_panel = std::make_unique<ActiveAutoEnterPanelController>(*m_activeRow, m_app.settings(),
                                                                   &m_app.siteFavicons());
    new PopoverFollower(*this, m_context.get(), popover, std::move(dismiss));
}

void InsertionSide::connectShell(FloatingSurfaces &surfaces, AccountShell &account,
                                 std::function<AccountWindows *()> accountWindows)
{
    QObject *context = m_context.get();
    FloatingBarStatus *status = surfaces.status.get();
    DictationPasteEntry *entry = m_entry.get();
    QObject::connect(entry, &DictationPasteEntry::insertionBegan, context, [status] { status->beginInsertion(); });
    QObject::connect(entry, &DictationPasteEntry::insertionEnded, context, [status] { status->endInsertion(); });
    QObject::connect(entry, &DictationPasteEntry::pasteSucceeded, context,
                     [status] { status->flash(TakeFlash::Typed); });
    QObject::connect(entry, &DictationPasteEntry::accessibilityHelpRequested, context,
                     [&account] { account.showPermissionHelp(PrivacyPane::Accessibility); });
    QObject::connect(entry, &DictationPasteEntry::accessibilityConfirmed, context, [&account, accountWindows] {
        if (account.permissionHelp().pane() == PrivacyPane::Accessibility)
            account.permissionHelp().hide();
        if (AccountWindows *w = accountWindows ? accountWindows() : nullptr)
            w->closeAccessibilityPermissionWindow();
    });

    // The Auto Enter offer, its confirmation with the word limit and Undo, and
    // the card that says Undo restored the settings.
    CompactNotificationController *cards = surfaces.cards.get();
    AutoSendSuggestionController *suggestion = m_suggestion.get();
    const bool windows = surfaces.hasWindows();
    QObject::connect(suggestion, &AutoSendSuggestionController::offerRequested, context,
                     [cards, suggestion](const QString &message, const std::optional<QString> &site,
                                         const QString &appName, const QString &displayName, const QString &iconName) {
                         CompactNotificationController::Request r;
                         r.message = message;
                         r.icon = applicationIcon(iconName);
                         r.site = site;
                         r.actionTitle = QStringLiteral("Turn on");
                         r.action = [suggestion, site, appName, displayName, iconName] {
                             suggestion->turnOnAutoEnter(site, appName, displayName, iconName);
                         };
                         cards->post(std::move(r));
                     });
    QObject::connect(suggestion, &AutoSendSuggestionController::autoEnterTurnedOn, context,
                     [cards, suggestion, windows, context,
                      app = &m_app](const QString &message, const QString &displayName,
                                    const AutoSendSuggestionController::Snapshot &snapshot, const QString &iconName) {
                         auto id = std::make_shared<QUuid>();
                         QPointer<AutoSendSuggestionController> undoer(suggestion);
                         // One copy of what Turn on changed, shared by the card and its Undo
                         // (the callbacks below are copied several times on their way).
                         auto kept = std::make_shared<const AutoSendSuggestionController::Snapshot>(snapshot);
                         // Undo dismisses the card it sits on: it runs after the click has returned.
                         auto undo = [cards, id, undoer, kept, context] {
                             QMetaObject::invokeMethod(
                                 context,
                                 [cards, id, undoer, kept] {
                                     cards->dismiss(*id);
                                     if (undoer)
                                         undoer->undoTurnOn(*kept);
                                 },
                                 Qt::QueuedConnection);
                         };
                         CompactNotificationController::Request r;
                         r.message = message;
                         r.icon = applicationIcon(iconName);
                         r.site = kept->site;
                         r.duration = 6.0;
                         if (windows)
                             r.content = [app, displayName, kept, undo](QObject *parent) -> QObject * {
                                 return new AutoEnterOnCard(app->settings(), displayName, kept->limitKey, undo,
                                                            qobject_cast<QWidget *>(parent));
                             };
                         *id = cards->post(std::move(r));
                     });
    QObject::connect(suggestion, &AutoSendSuggestionController::preferenceRestored, context,
                     [cards](const QString &message) {
                         CompactNotificationController::Request r;
                         r.message = message;
                         r.icon = cards->appIcon();
                         r.duration = 5.0;
                         cards->post(std::move(r));
                     });
}

InsertionSide::~InsertionSide() = default;

bool InsertionSide::keyEventsOpen() const
{
    return m_keyEvents->isOpen();
}

InsertionTarget &InsertionSide::target()
{
    return *m_entry;
}

void InsertionSide::connectPipeline(ContentViewModel &viewModel)
{
    QObject::connect(&viewModel, &ContentViewModel::captureIdle, m_entry.get(),
                     &DictationPasteEntry::drainDeferredPastes);
}

}
