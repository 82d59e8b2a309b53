#include "clipboard/ClipboardFeatureCoordinator.h"

#include "clipboard/ClipboardPanelModel.h"
#include "clipboard/ClipboardPanelWindows.h"
#include "clipboard/PanelPlacement.h"

#include "Holdwell/store/ClipboardManager.h"
#include "foundation/DetachedTask.h"
#include "foundation/FileLog.h"
#include "hotkeys/HotkeyHandler.h"
#include "insertion/AppClassification.h"
#include "insertion/AppSettings.h"

#include "platform/DistributedNotifications.h"
#include "platform/ScreenProvider.h"
#include "platform/desktop/KeySender.h"

#include <QMetaObject>

#include <algorithm>

const QString ClipboardFeatureCoordinator::kActivityChanged = QStringLiteral(
    "marrowfen.vantorix.clipboardActivityChanged");
const QString ClipboardFeatureCoordinator::kSiblingYielded = QStringLiteral("marrowfen.fennick.clipboardDidYield");
const QString ClipboardFeatureCoordinator::kAskAINotAvailable = QStringLiteral("Ask AI is not available.");
const QString ClipboardFeatureCoordinator::kKeyPermissionTitle = QStringLiteral("Accessibility Permission Required");
const QString ClipboardFeatureCoordinator::kKeyPermissionText = QStringLiteral(
    "Clipboard History needs to send keys to other applications to paste items automatically, and "
    "this desktop does not allow it. The item is on the clipboard: paste it with Ctrl+V.");

namespace {
void coordinatorLog(const QString &line)
{
    verboseLog(QStringLiteral("[ClipboardFeatureCoordinator] ") + line);
}
} // namespace

ClipboardFeatureCoordinator::ClipboardFeatureCoordinator(Services services, QObject *parent)
    : QObject(parent), m_s(std::move(services))
{
    m_s.siblings.observe(kSiblingYielded, this, [this] { siblingYielded(); });
    observeSettings();
}

ClipboardFeatureCoordinator::~ClipboardFeatureCoordinator()
{
    removePanelClicks();
    removeAIClicks();
    m_s.windows.close(ClipboardPanelWindows::Window::MediaBar);
    m_s.windows.close(ClipboardPanelWindows::Window::AskAI);
    m_s.windows.close(ClipboardPanelWindows::Window::History);
}

void ClipboardFeatureCoordinator::setup()
{
    connect(&m_s.hotkeys, &HotkeyHandler::hotkeyPressed, this, &ClipboardFeatureCoordinator::showPanel);
    connect(&m_s.hotkeys, &HotkeyHandler::aiHotkeyPressed, this, &ClipboardFeatureCoordinator::aiKeyPressed);
    // A copy the history could not keep (a full disk, a folder made read-only) is
    // told on screen once, when keeping starts to fail.
    connect(&m_s.manager, &ClipboardManager::changeNotSaved, this, [this](const QString &reason) {
        if (m_s.tell)
            m_s.tell(QStringLiteral("Not kept in the clipboard history: %1.").arg(reason));
    });
    observeSettings();
    applyEnabledState();
}

// Each subscription delivers the current value once when made, and every
// change later, on a later turn of the event loop (so it reads the settled
// value). setup() subscribes a second time, as construction did.
void ClipboardFeatureCoordinator::observeSettings()
{
    const auto enabled = [this] { applyEnabledState(); };
    const auto mediaBar = [this] {
        if (!m_s.settings.showMediaBar())
            closeMediaBar();
        else if (m_s.windows.isShown(ClipboardPanelWindows::Window::History))
            updateMediaBar();
    };
    connect(&m_s.settings, &AppSettings::clipboardHistoryEnabledChanged, this, enabled, Qt::QueuedConnection);
    connect(&m_s.settings, &AppSettings::showMediaBarChanged, this, mediaBar, Qt::QueuedConnection);
    QMetaObject::invokeMethod(this, enabled, Qt::QueuedConnection);
    QMetaObject::invokeMethod(this, mediaBar, Qt::QueuedConnection);
}

void ClipboardFeatureCoordinator::applyEnabledState()
{
    m_s.siblings.post(kActivityChanged);
    const bool on = m_s.settings.clipboardHistoryEnabled();
    if (on) {
        m_s.hotkeys.startListening();
    } else {
        if (m_s.askAI.stream)
            m_s.askAI.stream->cancel();
        hideAIPanel();
        hidePanel();
        m_s.hotkeys.stopListening();
    }
    Q_EMIT enabledStateApplied(on);
}

void ClipboardFeatureCoordinator::siblingYielded()
{
    if (!m_s.settings.clipboardHistoryEnabled())
        return;
    coordinatorLog(QStringLiteral("the sibling application yielded; taking the keys back"));
    m_s.hotkeys.stopListening();
    m_s.hotkeys.startListening();
}

void ClipboardFeatureCoordinator::rememberPreviousApp()
{
    const std::optional<RunningApplication> front = m_s.applications.frontmost();
    const bool ours = !front || front->pid == m_s.ownPid;
    // One of the panels in front (shown, or handing over to the other): the
    // application from before it stays the one to paste or type into.
    if (ours
        && (m_switchingPanels || m_s.windows.isShown(ClipboardPanelWindows::Window::History)
            || m_s.windows.isShown(ClipboardPanelWindows::Window::AskAI)))
        return;
    const quint64 generation = ++m_previousGeneration;
    m_previousHost.reset();
    // Another window of this program in front (its settings) takes neither a
    // paste nor an answer: nothing is remembered, so nothing lands in one of
    // our panels; the item or answer stays on the clipboard, with a notice.
    if (ours) {
        m_previous.reset();
        return;
    }
    m_previous = front;
    // The page cannot change while a panel holds the keyboard: read it now,
    // so the paste needs no answer from the accessibility bus.
    if (m_s.pageHost && classification::isWebBrowser(*front))
        startDetached(readPreviousPage(*front, generation), QStringLiteral("[ClipboardFeatureCoordinator] page"));
}

QCoro::Task<void> ClipboardFeatureCoordinator::readPreviousPage(RunningApplication app, quint64 generation)
{
    QPointer<ClipboardFeatureCoordinator> self(this);
    const std::optional<QString> host = co_await m_s.pageHost(app);
    if (self && m_previousGeneration == generation)
        m_previousHost = host;
}

std::optional<QRectF> ClipboardFeatureCoordinator::workArea() const
{
    std::optional<ScreenInfo> screen = m_s.screens.screenUnderPointer();
    if (!screen)
        screen = m_s.screens.mainScreen();
    if (!screen)
        return std::nullopt;
    return screen->visibleFrame;
}

QRectF ClipboardFeatureCoordinator::place(const QSizeF &size) const
{
    const std::optional<QRectF> area = workArea();
    if (!area)
        return QRectF(QPointF(0, 0), size);
    return panelplacement::underPointer(size, m_s.screens.pointer(), *area);
}

void ClipboardFeatureCoordinator::showPanel()
{
    if (!m_s.settings.clipboardHistoryEnabled())
        return;
    rememberPreviousApp();
    const quint64 request = ++m_panelRequest;
    if (m_s.manager.hasRead()) {
        showHistory();
        return;
    }
    // The first showing opens the history's store: the panel shows with the
    // rows once they are read, or without them after a short wait.
    const auto show = [this, request] {
        if (request != m_panelRequest)
            return;
        ++m_panelRequest;
        showHistory();
    };
    m_s.manager.whenRead(this, show);
    m_s.scheduler.schedule(kFirstReadWaitMs, this, show);
}

void ClipboardFeatureCoordinator::showHistory()
{
    // An open panel is replaced, not toggled.
    m_s.windows.close(ClipboardPanelWindows::Window::History);
    removePanelClicks();
    ++m_historyGeneration;

    QPointer<ClipboardFeatureCoordinator> self(this);
    ClipboardPanelModel::Actions actions;
    actions.pausePolling = m_s.pausePolling;
    actions.paste = [self] {
        if (self)
            self->paste();
    };
    actions.hide = [self] {
        if (self)
            self->hidePanel();
    };
    actions.submitAIPrompt = [self](const QString &prompt) {
        if (!self)
            return;
        self->hidePanel();
        self->submitAIPrompt(prompt);
    };
    actions.switchToAI = [self] {
        if (self)
            self->switchToAIPanel();
    };
    actions.openSettings = [self] {
        if (!self)
            return;
        self->hidePanel();
        if (self->m_s.openSettings)
            self->m_s.openSettings();
    };
    m_panelModel = std::make_shared<ClipboardPanelModel>(m_s.manager, m_s.scheduler, std::move(actions));
    m_panelModel->appear();
    m_s.windows.showHistory(m_panelModel, place(panelplacement::kHistoryPanelSize));
    coordinatorLog(QStringLiteral("history panel shown"));
    updateMediaBar();

    const quint64 mask = MonitoredEvent::maskOf(MonitoredEvent::Type::LeftMouseDown)
        | MonitoredEvent::maskOf(MonitoredEvent::Type::RightMouseDown);
    m_panelClicks = m_s.pointerEvents.addMonitor(mask, [self](const MonitoredEvent &event) {
        if (!self)
            return;
        const QPointF at = self->m_s.screens.space().fromWindowSystem(event.globalPosition);
        if (self->m_mediaBarFrame && self->m_s.windows.isShown(ClipboardPanelWindows::Window::MediaBar)
            && self->m_mediaBarFrame->contains(at))
            return;
        self->hidePanel();
    });
}

void ClipboardFeatureCoordinator::hidePanel()
{
    ++m_panelRequest; // a show still waiting for the first read
    removePanelClicks();
    if (m_s.windows.isShown(ClipboardPanelWindows::Window::History)) {
        m_s.windows.fadeOut(ClipboardPanelWindows::Window::History, int(kHistoryFadeOutMs));
        const quint64 generation = m_historyGeneration;
        // A panel shown again meanwhile stays.
        m_s.scheduler.schedule(kHistoryFadeOutMs, this, [this, generation] {
            if (generation != m_historyGeneration)
                return;
            m_s.windows.close(ClipboardPanelWindows::Window::History);
            m_panelModel.reset();
        });
    } else {
        m_panelModel.reset();
    }
    closeMediaBar();
}

void ClipboardFeatureCoordinator::showAIPanel()
{
    if (!m_s.settings.clipboardHistoryEnabled())
        return;
    rememberPreviousApp();
    m_s.windows.close(ClipboardPanelWindows::Window::AskAI);
    removeAIClicks();

    QWidget *content = nullptr;
    if (m_s.askAI.makePanel) {
        QPointer<ClipboardFeatureCoordinator> self(this);
        askai::PanelHooks hooks;
        hooks.isPresented = [self] { return self && self->m_s.windows.isShown(ClipboardPanelWindows::Window::AskAI); };
        hooks.hide = [self] {
            if (self)
                self->hideAIPanel();
        };
        hooks.submit = [self](const QString &prompt) {
            if (self)
                self->askAI(prompt);
        };
        hooks.switchToClipboard = [self] {
            if (!self)
                return;
            self->m_switchingPanels = true;
            self->hideAIPanel();
            self->showPanel();
            self->m_switchingPanels = false;
        };
        content = m_s.askAI.makePanel(hooks);
    }
    if (!content)
        coordinatorLog(QStringLiteral("Ask AI: not available"));
    m_s.windows.showAskAI(content, place(panelplacement::kAIPanelSize));

    QPointer<ClipboardFeatureCoordinator> self(this);
    const quint64 mask = MonitoredEvent::maskOf(MonitoredEvent::Type::LeftMouseDown)
        | MonitoredEvent::maskOf(MonitoredEvent::Type::RightMouseDown);
    m_aiClicks = m_s.pointerEvents.addMonitor(mask, [self](const MonitoredEvent &) {
        if (self)
            self->hideAIPanel();
    });
}

void ClipboardFeatureCoordinator::switchToAIPanel()
{
    m_switchingPanels = true;
    hidePanel();
    showAIPanel();
    m_switchingPanels = false;
}

void ClipboardFeatureCoordinator::aiKeyPressed()
{
    // Over the history panel the key switches, as the panel's switch button
    // (whose tooltip names the key) does: Ask AI takes the keys, and no
    // history is left behind it without them.
    if (m_s.windows.isShown(ClipboardPanelWindows::Window::History))
        switchToAIPanel();
    else
        showAIPanel();
}

void ClipboardFeatureCoordinator::hideAIPanel()
{
    removeAIClicks();
    // The answer's stream goes on.
    m_s.windows.close(ClipboardPanelWindows::Window::AskAI);
}

void ClipboardFeatureCoordinator::closePanels()
{
    hideAIPanel();
    hidePanel();
}

bool ClipboardFeatureCoordinator::operation(const QString &name)
{
    if (name == QLatin1String("showPanel"))
        showPanel();
    else if (name == QLatin1String("showAIPanel"))
        showAIPanel();
    else if (name == QLatin1String("closePanels"))
        closePanels();
    else if (name == QLatin1String("hidePanel"))
        hidePanel();
    else if (name == QLatin1String("paste"))
        paste();
    else
        return false;
    return true;
}

void ClipboardFeatureCoordinator::askAI(const QString &prompt)
{
    if (!m_s.askAI.stream) {
        if (m_s.tell)
            m_s.tell(kAskAINotAvailable);
        return;
    }
    m_s.askAI.stream->prepareForStream();
    if (m_previous)
        m_s.applications.activate(*m_previous);
    // The answer is typed into the application in front by then.
    askai::Stream *stream = m_s.askAI.stream;
    m_s.scheduler.schedule(kAskDelayMs, nullptr, [stream, prompt, target = m_previous] {
        stream->send(prompt, target, [] { verboseLog(QStringLiteral("AI streaming complete")); });
    });
}

void ClipboardFeatureCoordinator::submitAIPrompt(const QString &prompt)
{
    if (!m_s.settings.clipboardHistoryEnabled())
        return;
    if (m_s.askAI.stream)
        m_s.askAI.stream->prepareForStream();
    showAIPanel();
    if (!m_s.askAI.stream) {
        if (m_s.tell)
            m_s.tell(kAskAINotAvailable);
        return;
    }
    if (m_previous)
        m_s.applications.activate(*m_previous);
    askai::Stream *stream = m_s.askAI.stream;
    m_s.scheduler.schedule(kAskDelayMs, nullptr, [stream, prompt, target = m_previous] {
        stream->send(prompt, target, [] { verboseLog(QStringLiteral("AI streaming complete")); });
    });
}

void ClipboardFeatureCoordinator::updateMediaBar()
{
    closeMediaBar();
    if (!m_s.settings.showMediaBar() || !m_s.askAI.makeMediaBar)
        return;
    const QList<ClipboardItem> items = m_s.manager.items();
    if (std::none_of(items.begin(), items.end(), [](const ClipboardItem &i) {
            return i.contentType == ClipboardContentType::Image || i.contentType == ClipboardContentType::FileURL;
        }))
        return;
    const std::optional<QRectF> area = workArea();
    if (!area)
        return;
    QPointer<ClipboardFeatureCoordinator> self(this);
    askai::MediaBarHooks hooks;
    hooks.screenWidth = int(area->width());
    // The bar has written the item and paused polling; paste on the next turn.
    hooks.pasteItem = [self] {
        QMetaObject::invokeMethod(
            self.data(),
            [self] {
                if (self)
                    self->paste();
            },
            Qt::QueuedConnection);
    };
    QWidget *content = m_s.askAI.makeMediaBar(hooks);
    if (!content)
        return;
    m_mediaBarFrame = panelplacement::mediaBar(*area);
    m_s.windows.showMediaBar(content, *m_mediaBarFrame);
}

void ClipboardFeatureCoordinator::closeMediaBar()
{
    m_s.windows.close(ClipboardPanelWindows::Window::MediaBar);
    m_mediaBarFrame.reset();
}

void ClipboardFeatureCoordinator::removePanelClicks()
{
    if (m_panelClicks)
        m_s.pointerEvents.removeMonitor(m_panelClicks);
    m_panelClicks = 0;
}

void ClipboardFeatureCoordinator::removeAIClicks()
{
    if (m_aiClicks)
        m_s.pointerEvents.removeMonitor(m_aiClicks);
    m_aiClicks = 0;
}

void ClipboardFeatureCoordinator::paste()
{
    const bool autoPaste = m_s.settings.autoPaste();
    std::optional<QString> name;
    std::optional<QString> page;
    if (m_previous) {
        if (!m_previous->name.isEmpty())
            name = m_previous->name;
        if (m_previousHost)
            page = QStringLiteral("https://") + *m_previousHost;
    }
    const bool autoSubmit = m_s.settings.shouldAutoSubmit(name, page);

    m_s.windows.close(ClipboardPanelWindows::Window::History);
    hidePanel();
    if (m_previous && m_s.applications.isRunning(m_previous->pid))
        m_s.applications.activate(*m_previous);

    if (!autoPaste) {
        resumePolling();
        return;
    }
    if (!m_s.keys.isAvailable() && !m_s.settings.suppressAccessibilityAlert()) {
        askForKeyPermission();
        resumePolling();
        return;
    }
    const qint64 resumeDelay = autoSubmit ? kResumeDelayWithReturnMs : kResumeDelayMs;
    m_s.scheduler.schedule(kPasteDelayMs, this,
                           [this, autoSubmit, resumeDelay] { performPaste(autoSubmit, resumeDelay); });
}

bool ClipboardFeatureCoordinator::stillInFront(const RunningApplication &target) const
{
    const std::optional<RunningApplication> front = m_s.applications.frontmost();
    return front && front->pid == target.pid;
}

void ClipboardFeatureCoordinator::keepOnClipboard(const QString &why)
{
    coordinatorLog(QStringLiteral("not pasted: ") + why);
    if (m_s.tell)
        m_s.tell(QStringLiteral("Not pasted: %1. The item is on the clipboard.").arg(why));
}

void ClipboardFeatureCoordinator::performPaste(bool pressReturn, qint64 resumeDelayMs)
{
    const auto resume = [this, resumeDelayMs] {
        m_s.scheduler.schedule(resumeDelayMs, this, [this] { resumePolling(); });
    };
    const std::optional<RunningApplication> target = m_previous;
    if (!target) {
        keepOnClipboard(QStringLiteral("no application to paste into"));
        resume();
        return;
    }
    if (!stillInFront(*target)) {
        keepOnClipboard(QStringLiteral("%1 is no longer in front").arg(target->name));
        resume();
        return;
    }
    const KeySender::Key key = classification::isTerminal(*target) ? KeySender::Key::TerminalPaste
                                                                   : KeySender::Key::Paste;
    if (!m_s.keys.press(key)) {
        keepOnClipboard(QStringLiteral("the paste key could not be sent"));
        resume();
        return;
    }
    coordinatorLog(QStringLiteral("pasted into %1").arg(target->name));
    if (pressReturn) {
        const RunningApplication app = *target;
        m_s.scheduler.schedule(kReturnDelayMs, this, [this, app] {
            if (stillInFront(app))
                m_s.keys.press(KeySender::Key::Return);
            else
                coordinatorLog(QStringLiteral("Return not sent: %1 is no longer in front").arg(app.name));
        });
    }
    resume();
}

void ClipboardFeatureCoordinator::resumePolling()
{
    if (m_s.resumePolling)
        m_s.resumePolling();
}

void ClipboardFeatureCoordinator::askForKeyPermission()
{
    QPointer<ClipboardFeatureCoordinator> self(this);
    m_s.windows.askForKeyPermission(kKeyPermissionTitle, kKeyPermissionText, [self](bool openSettings) {
        if (!self)
            return;
        if (openSettings) {
            if (self->m_s.openKeyPermissionHelp)
                self->m_s.openKeyPermissionHelp();
        } else {
            self->m_s.settings.setSuppressAccessibilityAlert(true);
        }
    });
}

#include "moc_ClipboardFeatureCoordinator.cpp"
