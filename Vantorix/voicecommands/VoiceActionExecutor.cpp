#include "voicecommands/VoiceActionExecutor.h"

#include "voicecommands/ShortcutScripts.h"

#include "voicecommands/CommandPrefilter.h"
#include "voicecommands/OrvelIntentRouter.h"
#include "voicecommands/OrvelRouterError.h"

#include "api/TransportError.h"
#include "foundation/FileLog.h"
#include "insertion/AppClassification.h"

#include "platform/Clock.h"
#include "platform/SchedulerSleep.h"
#include "platform/SystemControl.h"

#include <QCoroFuture>
#include <QDir>
#include <QFuture>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QUrlQuery>
#include <QtConcurrent/QtConcurrentRun>

namespace {
constexpr qint64 kFrontmostWaitMs = 1500;
constexpr qint64 kFrontmostPollMs = 60;
const QString kAppIcon = QStringLiteral("app.badge");
const QString kMenuIcon = QStringLiteral("filemenu.and.selection");

// The awaited task or future is always made in a statement of its own: GCC
// destroys the temporaries of an awaited expression twice.
template<class F>
auto offThread(F f)
{
    return QtConcurrent::run(std::move(f));
}
} // namespace

VoiceActionExecutor::VoiceActionExecutor(Services services, QObject *parent) : QObject(parent), m_s(std::move(services))
{}

QCoro::Task<VoiceActionOutcome> VoiceActionExecutor::runShortcut(QString name)
{
    const QString icon = QStringLiteral("square.stack.3d.up");
    ShortcutScripts *scripts = m_s.shortcuts;
    const std::optional<QString> path = scripts && !name.isEmpty() ? scripts->pathOf(name) : std::nullopt;
    if (!path)
        co_return VoiceActionOutcome{false, QStringLiteral("Shortcut not found: ") + name, icon, {}};
    if (const std::optional<QString> why = ShortcutScripts::refusal(*path)) {
        verboseLog(QStringLiteral("[VoiceActionExecutor] shortcut %1 not run: %2").arg(name, *why));
        co_return VoiceActionOutcome{false,
                                     QStringLiteral("Shortcut not run: ") + name + QStringLiteral(" (") + *why
                                         + QLatin1Char(')'),
                                     icon,
                                     {}};
    }
    QPointer<VoiceActionExecutor> self(this);
    auto job = offThread([file = *path] { return ShortcutScripts::run(file); });
    const ShortcutScripts::Result result = co_await std::move(job);
    if (!self)
        co_return VoiceActionOutcome{};
    verboseLog(QStringLiteral("[VoiceActionExecutor] shortcut %1 ended with status %2").arg(name).arg(result.exitCode));
    if (result.started && result.exitCode == 0)
        co_return VoiceActionOutcome{true, QStringLiteral("Ran shortcut ") + name, icon, {}};
    co_return VoiceActionOutcome{
        false, QStringLiteral("Shortcut failed: ") + result.output.trimmed().left(120), icon, {}};
}

QCoro::Task<VoiceActionOutcome> VoiceActionExecutor::execute(VoiceRouteDecision decision)
{
    QCoro::Task<VoiceActionOutcome> task;
    switch (decision.intent) {
    case VoiceIntent::dictation:
        co_return VoiceActionOutcome{
            false, QStringLiteral("Dictation is not an action"), QStringLiteral("text.cursor"), {}};
    case VoiceIntent::openApp:
        task = openApp(decision.appName.value_or(decision.targetApp.value_or(QString())));
        break;
    case VoiceIntent::browser:
        task = runBrowserTask(decision.utterance);
        break;
    case VoiceIntent::shortcut:
        task = runShortcut(decision.shortcutName.value_or(QString()));
        break;
    case VoiceIntent::system:
        if (!decision.systemAction)
            co_return VoiceActionOutcome{
                false, QStringLiteral("No system action matched"), QStringLiteral("gearshape"), {}};
        task = performSystemAction(*decision.systemAction);
        break;
    case VoiceIntent::agent:
        if (!m_s.activateAgent)
            co_return VoiceActionOutcome{
                false, QStringLiteral("The agent is not available"), QStringLiteral("sparkles"), {}};
        m_s.activateAgent(decision.utterance);
        co_return VoiceActionOutcome{true, QStringLiteral("Asked the agent"), QStringLiteral("sparkles"), {}};
    case VoiceIntent::appAction:
        task = performAppAction(decision);
        break;
    case VoiceIntent::showActions: {
        const QStringList words = commandprefilter::commandWords(decision.utterance);
        const bool hide = words.contains(QLatin1String("hide")) || words.contains(QLatin1String("close"))
            || words.contains(QLatin1String("dismiss"));
        const QString icon = QStringLiteral("list.bullet.rectangle");
        if (!m_s.actionsPanel)
            co_return VoiceActionOutcome{false, QStringLiteral("The actions panel is not available"), icon, {}};
        m_s.actionsPanel(!hide);
        co_return VoiceActionOutcome{
            true, hide ? QStringLiteral("Actions hidden") : QStringLiteral("Showing actions"), icon, {}};
    }
    }
    const VoiceActionOutcome outcome = co_await std::move(task);
    co_return outcome;
}

QCoro::Task<bool> VoiceActionExecutor::activateRunning(QString name)
{
    SystemControl *system = &m_s.system;
    auto job = offThread([system, name] {
        for (const RunningApplication &app : system->runningApplications())
            if (app.name == name)
                return system->activate(app);
        return false;
    });
    const bool activated = co_await job;
    co_return activated;
}

QCoro::Task<VoiceActionOutcome> VoiceActionExecutor::openApp(QString name)
{
    auto fresh = m_s.router.freshAppCatalogue();
    const AppCatalogue catalogue = co_await std::move(fresh);
    if (name.isEmpty() || !catalogue.entries.contains(name))
        co_return VoiceActionOutcome{false, QStringLiteral("App not found: ") + name, kAppIcon, {}};
    const QString entry = catalogue.entries.value(name);
    auto activation = activateRunning(name);
    if (co_await std::move(activation))
        co_return VoiceActionOutcome{true, QStringLiteral("Switched to ") + name, kAppIcon, {}};
    // Only an entry of the catalogue is launched: never a file the request names.
    SystemControl *system = &m_s.system;
    bool opened = false;
    if (!entry.isEmpty()) {
        auto job = offThread([system, entry] { return system->launch(entry); });
        opened = co_await job;
    }
    if (!opened)
        verboseLog(QStringLiteral("[VoiceActionExecutor] open %1 failed").arg(name));
    co_return VoiceActionOutcome{
        opened, (opened ? QStringLiteral("Opened ") : QStringLiteral("Failed to open ")) + name, kAppIcon, {}};
}

QUrl VoiceActionExecutor::webRequestUrl(const QString &utterance)
{
    static const QStringList leading = {QStringLiteral("go"),   QStringLiteral("goto"),    QStringLiteral("to"),
                                        QStringLiteral("open"), QStringLiteral("visit"),   QStringLiteral("navigate"),
                                        QStringLiteral("load"), QStringLiteral("browse"),  QStringLiteral("please"),
                                        QStringLiteral("the"),  QStringLiteral("website"), QStringLiteral("site")};
    // Words as spoken, a domain's dots kept inside them.
    static const QRegularExpression separators(QStringLiteral("[\\s,;:!?\"()\\[\\]]+"));
    QStringList words;
    for (QString w : utterance.toLower().split(separators, Qt::SkipEmptyParts)) {
        while (w.endsWith(QLatin1Char('.')))
            w.chop(1);
        if (!w.isEmpty())
            words << w;
    }
    while (!words.isEmpty() && leading.contains(words.first()))
        words.removeFirst();
    if (words.size() == 1 || (words.size() == 3 && words.at(1) == QLatin1String("dot"))) {
        QString host = words.size() == 1 ? words.first() : words.at(0) + QLatin1Char('.') + words.at(2);
        if (!host.contains(QLatin1Char('.')))
            host += QStringLiteral(".com");
        QUrl url;
        url.setScheme(QStringLiteral("https"));
        url.setHost(host);
        if (url.isValid() && !url.host().isEmpty())
            return url;
    }
    QUrl search(QStringLiteral("https://www.google.com/search"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("q"), utterance.trimmed());
    search.setQuery(query);
    return search;
}

QCoro::Task<VoiceActionOutcome> VoiceActionExecutor::runBrowserTask(QString goal)
{
    if (m_s.browserTask) {
        auto task = m_s.browserTask(goal);
        const VoiceActionOutcome outcome = co_await std::move(task);
        co_return outcome;
    }
    auto opening = openWebRequest(goal);
    co_return co_await std::move(opening);
}

QCoro::Task<VoiceActionOutcome> VoiceActionExecutor::openWebRequest(QString goal) const
{
    const QUrl url = webRequestUrl(goal);
    const QString page = url.host() + url.path();
    bool opened = false;
    if (m_s.openPage) {
        auto opening = m_s.openPage(url);
        opened = co_await std::move(opening);
    } else {
        opened = m_s.openUrl && m_s.openUrl(url);
    }
    co_return VoiceActionOutcome{opened,
                                 opened ? QStringLiteral("Opened ") + page
                                        : QStringLiteral("Couldn't open ") + page
                                         + QStringLiteral(": no web browser started"),
                                 QStringLiteral("globe"),
                                 {}};
}

QString VoiceActionExecutor::screenshotFile(const QString &folder, const QString &stamp)
{
    const QString base = QDir(folder).filePath(QStringLiteral("Screenshot ") + stamp);
    QString file = base + QStringLiteral(".png");
    for (int n = 2; QFileInfo::exists(file); ++n)
        file = base + QStringLiteral(" (%1).png").arg(n);
    return file;
}

QCoro::Task<VoiceActionOutcome> VoiceActionExecutor::pressKeys(SystemAction action)
{
    SystemControl *system = &m_s.system;
    const QString title = systemaction::title(action);
    const QString icon = systemaction::symbol(action);
    auto job = offThread([system, action] {
        const std::optional<RunningApplication> front = system->frontmost();
        if (!front)
            return false;
        const bool terminal = classification::isTerminal(*front);
        QStringList combo{QStringLiteral("Ctrl")};
        switch (action) {
        case SystemAction::closeWindow:
            combo << (terminal ? QStringLiteral("Shift") : QString()) << QStringLiteral("w");
            break;
        case SystemAction::undo:
            combo << QStringLiteral("z");
            break;
        case SystemAction::redo:
            combo << QStringLiteral("Shift") << QStringLiteral("z");
            break;
        case SystemAction::copy:
            combo << (terminal ? QStringLiteral("Shift") : QString()) << QStringLiteral("c");
            break;
        case SystemAction::paste:
            combo << (terminal ? QStringLiteral("Shift") : QString()) << QStringLiteral("v");
            break;
        case SystemAction::selectAll:
            combo << (terminal ? QStringLiteral("Shift") : QString()) << QStringLiteral("a");
            break;
        case SystemAction::save:
            combo << QStringLiteral("s");
            break;
        default:
            return false;
        }
        combo.removeAll(QString());
        // The key goes only to the window that was in front a moment ago.
        return system->pressKeys(combo, front->pid);
    });
    const bool pressed = co_await job;
    co_return VoiceActionOutcome{pressed, pressed ? title : title + QStringLiteral(" failed"), icon, {}};
}

QCoro::Task<VoiceActionOutcome> VoiceActionExecutor::performSystemAction(SystemAction action)
{
    SystemControl *system = &m_s.system;
    const QString title = systemaction::title(action);
    const QString icon = systemaction::symbol(action);
    QFuture<bool> job;
    switch (action) {
    case SystemAction::volumeUp:
    case SystemAction::volumeDown: {
        const int delta = action == SystemAction::volumeUp ? 10 : -10;
        job = offThread([system, delta] {
            const std::optional<int> now = system->volume();
            if (!now)
                return false;
            // Never above 100 by this command, and up never lowers a volume
            // raised above 100 by hand.
            if (delta > 0 && *now >= 100)
                return true;
            return system->setVolume(std::clamp(*now + delta, 0, 100));
        });
        break;
    }
    case SystemAction::mute:
    case SystemAction::unmute: {
        const bool mute = action == SystemAction::mute;
        job = offThread([system, mute] { return system->setMuted(mute); });
        break;
    }
    case SystemAction::playPause:
    case SystemAction::nextTrack:
    case SystemAction::previousTrack: {
        const SystemControl::Media m = action == SystemAction::playPause ? SystemControl::Media::PlayPause
            : action == SystemAction::nextTrack                          ? SystemControl::Media::Next
                                                                         : SystemControl::Media::Previous;
        job = offThread([system, m] { return system->media(m); });
        break;
    }
    case SystemAction::lockScreen:
        job = offThread([system] { return system->lockScreen(); });
        break;
    case SystemAction::toggleDarkMode:
        job = offThread([system] { return system->toggleDarkMode(); });
        break;
    case SystemAction::minimizeWindow:
        job = offThread([system] { return system->minimizeActiveWindow(); });
        break;
    case SystemAction::takeScreenshot: {
        const QString stamp = m_s.screenshotStamp
            ? m_s.screenshotStamp()
            : m_s.clock.now().toString(QStringLiteral("yyyy-MM-dd 'at' HH.mm.ss"));
        auto shot = offThread([system, stamp] {
            const QString folder = system->picturesFolder();
            if (folder.isEmpty() || !QDir().mkpath(folder))
                return false;
            return system->saveScreenshot(screenshotFile(folder, stamp));
        });
        const bool ok = co_await shot;
        co_return VoiceActionOutcome{
            ok, ok ? QStringLiteral("Saved screenshot to Pictures") : QStringLiteral("Screenshot failed"), icon, {}};
    }
    default: {
        auto keys = pressKeys(action);
        const VoiceActionOutcome outcome = co_await std::move(keys);
        co_return outcome;
    }
    }
    const bool ok = co_await job;
    co_return VoiceActionOutcome{ok, title, icon, {}};
}

QCoro::Task<void> VoiceActionExecutor::waitUntilFrontmost(QString name, qint64 timeoutMs)
{
    QPointer<VoiceActionExecutor> self(this);
    const qint64 deadline = m_s.clock.monotonicMs() + timeoutMs;
    SystemControl *system = &m_s.system;
    while (self && m_s.clock.monotonicMs() < deadline) {
        auto read = offThread([system] { return system->frontmost(); });
        const std::optional<RunningApplication> front = co_await read;
        if (!self)
            co_return;
        if (front && front->name == name)
            co_return;
        co_await SchedulerSleep{m_s.scheduler, kFrontmostPollMs, this};
    }
}

QCoro::Task<VoiceActionOutcome> VoiceActionExecutor::performAppAction(VoiceRouteDecision decision)
{
    QPointer<VoiceActionExecutor> self(this);
    auto pressed = [this](AppMenuAction action) -> QCoro::Task<bool> {
        if (!m_s.pressMenu)
            co_return false;
        auto press = m_s.pressMenu(action);
        const bool ok = co_await std::move(press);
        co_return ok;
    };
    if (!decision.targetApp) {
        if (!decision.menuAction)
            co_return VoiceActionOutcome{false, QStringLiteral("No matching menu command"), kMenuIcon, {}};
        const AppMenuAction action = *decision.menuAction;
        auto press = pressed(action);
        if (co_await std::move(press))
            co_return VoiceActionOutcome{true, action.path, kMenuIcon, decision.contentToType};
        co_return VoiceActionOutcome{false, QStringLiteral("Couldn't run ") + action.path, kMenuIcon, {}};
    }
    const QString target = *decision.targetApp;
    auto activation = activateRunning(target);
    if (!co_await std::move(activation)) {
        auto open = openApp(target);
        const VoiceActionOutcome opened = co_await std::move(open);
        if (!opened.success)
            co_return opened;
    }
    auto wait = waitUntilFrontmost(target, kFrontmostWaitMs);
    co_await std::move(wait);
    if (!self)
        co_return VoiceActionOutcome{};
    const VoiceActionOutcome switched{true, QStringLiteral("Switched to ") + target, kAppIcon, {}};
    if (m_s.clearMenuCache)
        m_s.clearMenuCache();
    QList<AppMenuAction> actions;
    if (m_s.frontmostMenu) {
        auto read = m_s.frontmostMenu();
        actions = co_await std::move(read);
    }
    if (actions.isEmpty())
        co_return switched;
    intentdecision::MenuResolution resolution;
    try {
        auto resolve = m_s.router.resolveMenuCommand(decision.utterance, target, actions);
        resolution = co_await std::move(resolve);
    } catch (const OrvelRouterError &e) {
        verboseLog(QStringLiteral("[VoiceActionExecutor] second menu pass failed: %1").arg(e.description()));
        co_return switched;
    } catch (const TransportError &e) {
        verboseLog(QStringLiteral("[VoiceActionExecutor] second menu pass failed: %1").arg(e.description()));
        co_return switched;
    }
    if (!resolution.command)
        co_return switched;
    auto pressCommand = pressed(*resolution.command);
    if (co_await std::move(pressCommand))
        co_return VoiceActionOutcome{true, resolution.command->path, kMenuIcon, resolution.content};
    co_return VoiceActionOutcome{false, QStringLiteral("Couldn't run ") + resolution.command->path, kMenuIcon, {}};
}

#include "moc_VoiceActionExecutor.cpp"
