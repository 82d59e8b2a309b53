#include "voicecommands/AIAppLauncher.h"

#include "foundation/FileLog.h"
#include "insertion/InsertionVerification.h"

#include "platform/Clock.h"
#include "platform/KeyNames.h"
#include "platform/SchedulerSleep.h"
#include "platform/SystemControl.h"

#include <QCoroFuture>
#include <QFileInfo>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

using AIAppVoiceTrigger::Target;

namespace {

constexpr int kBaselineTimeoutMs = 300;
constexpr int kPollTimeoutMs = 500;

QString desktopIdOf(const DesktopEntryApplication &entry)
{
    QString id = QFileInfo(entry.entryFile).fileName();
    if (id.endsWith(QLatin1String(".desktop")))
        id.chop(8);
    return id.toLower();
}

} // namespace

AIAppLauncher::AIAppLauncher(Services services, QObject *parent) : QObject(parent), m_s(std::move(services)) {}

QCoro::Task<std::optional<AIAppLauncher::Baseline>> AIAppLauncher::focusedSnapshot(QString desktopId)
{
    SystemControl *system = &m_s.system;
    auto find = QtConcurrent::run([system, desktopId]() -> qint64 {
        for (const RunningApplication &app : system->runningApplications())
            if (app.desktopId == desktopId)
                return app.pid;
        return 0;
    });
    const qint64 pid = co_await find;
    if (pid == 0)
        co_return std::nullopt;
    auto focus = m_s.accessibility.focusedElement(pid, kBaselineTimeoutMs);
    const std::optional<FocusedElement> focused = co_await std::move(focus);
    if (!focused || !focused->element)
        co_return std::nullopt;
    auto read = m_s.accessibility.state(focused->element, ElementState::Detail::Text, kBaselineTimeoutMs);
    const ElementState state = co_await std::move(read);
    co_return Baseline{focused->element, state.value.value_or(QString())};
}

QCoro::Task<bool> AIAppLauncher::waitForComposerAndSubmit(QString prompt, QString desktopId,
                                                          std::optional<Baseline> baseline)
{
    QPointer<AIAppLauncher> self(this);
    const QString needle = verification::normalizedForComparison(prompt);
    const qint64 deadline = m_s.clock.monotonicMs() + kComposerDeadlineMs;
    SystemControl *system = &m_s.system;
    qint64 lastPid = 0;
    while (self && m_s.clock.monotonicMs() < deadline) {
        co_await SchedulerSleep{m_s.scheduler, kPollMs, this};
        if (!self)
            co_return false;
        auto front = QtConcurrent::run([system] { return system->frontmost(); });
        const std::optional<RunningApplication> app = co_await front;
        if (!self)
            co_return false;
        if (!app || app->desktopId != desktopId)
            continue;
        if (app->pid != lastPid) {
            m_s.accessibility.requestTree(app->pid);
            lastPid = app->pid;
        }
        auto focus = m_s.accessibility.focusedElement(app->pid, kPollTimeoutMs);
        const std::optional<FocusedElement> focused = co_await std::move(focus);
        if (!self)
            co_return false;
        if (!focused || !focused->element)
            continue;
        auto read = m_s.accessibility.state(focused->element, ElementState::Detail::Text, kPollTimeoutMs);
        const ElementState state = co_await std::move(read);
        if (!self)
            co_return false;
        if (!state.exists || !state.value)
            continue;
        if (!verification::normalizedForComparison(*state.value).contains(needle))
            continue;
        // The prompt was there before the link opened: not the new chat.
        if (baseline && sameElement(baseline->element, focused->element) && *state.value == baseline->text)
            continue;
        co_await SchedulerSleep{m_s.scheduler, kSettleMs, this};
        if (!self)
            co_return false;
        auto again = QtConcurrent::run([system] { return system->frontmost(); });
        const std::optional<RunningApplication> still = co_await again;
        if (!self)
            co_return false;
        if (!still || still->pid != app->pid)
            continue;
        auto refocus = m_s.accessibility.focusedElement(app->pid, kPollTimeoutMs);
        const std::optional<FocusedElement> now = co_await std::move(refocus);
        if (!self)
            co_return false;
        if (!now || !sameElement(now->element, focused->element))
            continue;
        // The key goes only to the polled process, checked right before the press.
        const qint64 pid = app->pid;
        auto press = QtConcurrent::run([system, pid] { return system->pressKeys({QStringLiteral("Return")}, pid); });
        const bool pressed = co_await press;
        if (pressed) {
            verboseLog(QStringLiteral("[AIAppLauncher] Pressed Return in %1").arg(app->name));
            co_return true;
        }
    }
    co_return false;
}

QCoro::Task<AIAppLauncher::Outcome> AIAppLauncher::send(QString prompt, Target target)
{
    QPointer<AIAppLauncher> self(this);
    const QString display = AIAppVoiceTrigger::displayName(target);
    SystemControl *system = &m_s.system;
    const QString scheme = AIAppVoiceTrigger::applicationScheme(target);
    const QString requiredName = AIAppVoiceTrigger::requiredApplicationName(target);
    struct Handlers {
        std::optional<DesktopEntryApplication> app;
        std::optional<DesktopEntryApplication> browser;
    };
    auto lookup = QtConcurrent::run([system, scheme, requiredName] {
        Handlers h;
        h.app = system->schemeHandler(scheme);
        // The ChatGPT scheme counts only when the ChatGPT application handles it.
        if (h.app && !requiredName.isEmpty() && h.app->name != requiredName)
            h.app.reset();
        if (!h.app)
            h.browser = system->schemeHandler(QStringLiteral("https"));
        return h;
    });
    const Handlers handlers = co_await lookup;
    if (!self)
        co_return Outcome{};
    const bool inApp = handlers.app.has_value();
    const QString label = inApp ? display : display + QStringLiteral(" on the web");
    const std::optional<QUrl> link = AIAppVoiceTrigger::chatURL(target, prompt, inApp);
    if (!link)
        co_return Outcome{false, QStringLiteral("Could not open ") + label};
    const std::optional<DesktopEntryApplication> handler = inApp ? handlers.app : handlers.browser;
    const QString desktopId = handler ? desktopIdOf(*handler) : QString();
    std::optional<Baseline> baseline;
    if (!desktopId.isEmpty()) {
        auto snapshot = focusedSnapshot(desktopId);
        baseline = co_await std::move(snapshot);
        if (!self)
            co_return Outcome{};
    }
    if (!m_s.openUrl || !m_s.openUrl(*link)) {
        verboseLog(QStringLiteral("[AIAppLauncher] Open failed: %1").arg(link->scheme()));
        co_return Outcome{false, QStringLiteral("Could not open ") + label};
    }
    verboseLog(QStringLiteral("[AIAppLauncher] Opened %1 for %2 (%3 chars)")
                   .arg(inApp ? QStringLiteral("app") : QStringLiteral("website"), display)
                   .arg(prompt.size()));
    if (prompt.isEmpty())
        co_return Outcome{true, QStringLiteral("Opened a new chat in ") + label};
    if (target == Target::chatGPT && !inApp)
        co_return Outcome{true, QStringLiteral("Sent to ChatGPT")};
    if (!desktopId.isEmpty()) {
        auto wait = waitForComposerAndSubmit(prompt, desktopId, baseline);
        const bool submitted = co_await std::move(wait);
        if (!self)
            co_return Outcome{};
        if (submitted)
            co_return Outcome{true, QStringLiteral("Sent to ") + display};
    }
    verboseLog(QStringLiteral("[AIAppLauncher] %1 composer never showed the prompt; copied it instead").arg(display));
    if (m_s.copyPrompt)
        m_s.copyPrompt(prompt);
    co_return Outcome{false,
                      QStringLiteral("Opened ") + label + QStringLiteral(". The prompt is copied, paste it with ")
                          + keynames::chord({keynames::control(), QStringLiteral("V")})};
}

#include "moc_AIAppLauncher.cpp"
