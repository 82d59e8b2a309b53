#include "voicecommands/RoutingDispatcher.h"

#include "voicecommands/CommandPrefilter.h"
#include "voicecommands/OrvelIntentRouter.h"
#include "voicecommands/OrvelRouterError.h"
#include "voicecommands/VoiceRouteContext.h"
#include "voicecommands/core/VoiceCommandsSettings.h"

#include "api/TransportError.h"
#include "foundation/DetachedTask.h"
#include "foundation/FileLog.h"

#include "platform/FrontmostApplication.h"
#include "platform/SchedulerSleep.h"
#include "platform/UserDefaults.h"

#include <QPointer>

namespace {
constexpr qint64 kSpeculationDelayMs = 200;
constexpr qint64 kFollowUpDelayMs = 700;

QString normalizedForSpeculation(const QString &text)
{
    QString out;
    for (const QChar c : text.toLower())
        if (c.isLetterOrNumber())
            out += c;
    return out;
}
} // namespace

RoutingDispatcher::RoutingDispatcher(Services services, QObject *parent) : QObject(parent), m_s(std::move(services)) {}

RoutingDispatcher::~RoutingDispatcher()
{
    if (m_speculation)
        m_speculation->cancel();
}

void RoutingDispatcher::type(const QString &text)
{
    if (m_s.paste)
        m_s.paste(text);
    Q_EMIT typed(text);
}

VoiceRouteContext RoutingDispatcher::makeRouteContext() const
{
    VoiceRouteContext context;
    const std::optional<RunningApplication> app = m_s.frontmost ? m_s.frontmost() : std::nullopt;
    context.frontmostApp = app && !app->name.isEmpty() ? app->name : QStringLiteral("unknown");
    context.frontmostBundleId = app ? app->desktopId : QString();
    context.agentModeActive = m_s.agentEngaged && m_s.agentEngaged();
    context.previousUtterance = m_lastRoutedUtterance;
    return context;
}

std::optional<QString> RoutingDispatcher::speculativeText() const
{
    return m_prediction ? std::optional<QString>(m_prediction->text) : std::nullopt;
}

void RoutingDispatcher::takeStarted()
{
    m_prediction.reset();
    if (m_speculation) {
        m_speculation->cancel();
        m_speculation.reset();
    }
}

std::optional<VoiceRouteDecision> RoutingDispatcher::takeSpeculativeDecision(const QString &finalText)
{
    std::optional<Prediction> stored = std::move(m_prediction);
    m_prediction.reset();
    if (stored && normalizedForSpeculation(stored->text) == normalizedForSpeculation(finalText))
        return stored->decision;
    return std::nullopt;
}

QCoro::Task<> RoutingDispatcher::routeWithOrvel(QString text)
{
    QPointer<RoutingDispatcher> self(this);
    if (settings::read(m_s.defaults, voicecommandssettings::kOrvelActionsOnlyInCommandMode)
        && !(m_s.commandModeEngaged && m_s.commandModeEngaged())) {
        type(text);
        co_return;
    }
    if (std::optional<VoiceRouteDecision> decision = takeSpeculativeDecision(text)) {
        verboseLog(QStringLiteral("[RoutingDispatcher] reusing speculative decision for '%1'").arg(text));
        auto execute = executeDecision(*decision, text);
        co_await std::move(execute);
        co_return;
    }
    auto classify = classifyForRouting(text);
    const std::optional<VoiceRouteDecision> decision = co_await std::move(classify);
    if (!self)
        co_return;
    if (!decision) {
        type(text);
        co_return;
    }
    auto execute = executeDecision(*decision, text);
    co_await std::move(execute);
}

QCoro::Task<std::optional<VoiceRouteDecision>> RoutingDispatcher::classifyForRouting(QString text,
                                                                                     ClassificationCancelHandle cancel)
{
    const AppCatalogue catalogue = m_s.router.appCatalogue();
    if (commandprefilter::looksLikeBrowserTask(text, catalogue.names()))
        co_return VoiceRouteDecision::obviousWebRequest(text);
    const VoiceRouteContext context = makeRouteContext();
    try {
        auto classify = m_s.router.classify(text, context, cancel);
        const VoiceRouteDecision decision = co_await std::move(classify);
        co_return decision;
    } catch (const OrvelRouterError &e) {
        verboseLog(QStringLiteral("[RoutingDispatcher] classification failed: %1").arg(e.description()));
    } catch (const TransportError &e) {
        verboseLog(QStringLiteral("[RoutingDispatcher] classification failed: %1").arg(e.description()));
    } catch (const ClassificationCancelled &) {
        verboseLog(QStringLiteral("[RoutingDispatcher] classification cancelled"));
    }
    co_return std::nullopt;
}

QCoro::Task<> RoutingDispatcher::executeDecision(VoiceRouteDecision decision, QString utterance)
{
    QPointer<RoutingDispatcher> self(this);
    m_lastRoutedUtterance = utterance;
    if (!decision.shouldAct(m_s.router.actionThreshold(), m_s.router.agentCommandEnabled())) {
        verboseLog(
            QStringLiteral("[RoutingDispatcher] dictation (intent=%1 p=%2) → paste")
                .arg(voiceintent::rawValue(decision.intent), QString::number(decision.intentProbability, 'f', 2)));
        type(utterance);
        co_return;
    }
    if (m_s.flash)
        m_s.flash(voiceintent::symbol(decision.intent), 2.5);
    if (decision.intent == VoiceIntent::browser && m_s.showToast)
        m_s.showToast(QStringLiteral("Orvel: ") + utterance.left(60) + QChar(0x2026), ToastType::Info, 3);
    VoiceActionOutcome outcome;
    if (m_s.execute) {
        auto execute = m_s.execute(decision);
        outcome = co_await std::move(execute);
    } else
        outcome = {false, QStringLiteral("Voice actions are not available"), voiceintent::symbol(decision.intent), {}};
    if (!self)
        co_return;
    verboseLog(QStringLiteral("[RoutingDispatcher] %1 → %2 (%3)")
                   .arg(voiceintent::rawValue(decision.intent), outcome.message,
                        outcome.success ? QStringLiteral("ok") : QStringLiteral("failed")));
    if (outcome.followUpText && !outcome.followUpText->isEmpty()) {
        co_await SchedulerSleep{m_s.scheduler, kFollowUpDelayMs, this};
        if (!self)
            co_return;
        if (m_s.paste)
            m_s.paste(*outcome.followUpText);
    }
    if (m_s.recordResult)
        m_s.recordResult(outcome);
    if (decision.intent != VoiceIntent::agent && decision.intent != VoiceIntent::showActions && m_s.showToast)
        m_s.showToast(outcome.message, outcome.success ? ToastType::Success : ToastType::Error,
                      outcome.success ? 3 : 5);
    Q_EMIT executed(decision, outcome);
}

void RoutingDispatcher::speculate(const QString &partial)
{
    const QString t = partial.trimmed();
    if (t.size() <= 3)
        return;
    if (!(m_s.speculativeRoutingAllowed && m_s.speculativeRoutingAllowed()) || !m_s.router.isRoutingAvailable()
        || settings::read(m_s.defaults, voicecommandssettings::kOrvelActionsOnlyInCommandMode)
        || !commandprefilter::looksLikeVoiceCommand(t, m_s.router.appCatalogue().names()))
        return;
    if (m_prediction && m_prediction->text == t)
        return;
    if (m_speculation)
        m_speculation->cancel();
    m_speculation = std::make_shared<ClassificationCancel>();
    startDetached(runSpeculation(t, m_speculation), QStringLiteral("[RoutingDispatcher] speculation"));
}

QCoro::Task<> RoutingDispatcher::runSpeculation(QString text, ClassificationCancelHandle cancel)
{
    QPointer<RoutingDispatcher> self(this);
    co_await SchedulerSleep{m_s.scheduler, kSpeculationDelayMs, this};
    if (!self || cancel->isCancelled())
        co_return;
    auto classify = classifyForRouting(text, cancel);
    const std::optional<VoiceRouteDecision> decision = co_await std::move(classify);
    if (!self || cancel->isCancelled() || !decision)
        co_return;
    m_prediction = Prediction{text, *decision};
    if (m_speculation == cancel)
        m_speculation.reset();
}

#include "moc_RoutingDispatcher.cpp"
