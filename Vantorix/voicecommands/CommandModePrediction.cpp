#include "voicecommands/CommandModePrediction.h"

#include "foundation/DetachedTask.h"

#include "platform/SchedulerSleep.h"

#include <QPointer>

namespace {
const QString kPredictionWaiting = QStringLiteral("\u2026");
}

CommandModePrediction::CommandModePrediction(Services services, QObject *parent)
    : QObject(parent), m_s(std::move(services))
{}

CommandModePrediction::~CommandModePrediction()
{
    cancelRunning();
}

QString CommandModePrediction::normalized(const QString &text)
{
    QString out;
    for (const QChar c : text.toLower())
        if (c.isLetterOrNumber())
            out += c;
    return out;
}

void CommandModePrediction::cancelRunning()
{
    if (m_running)
        m_running->cancel();
    m_running.reset();
}

void CommandModePrediction::partial(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return;
    if (t != m_liveText) {
        m_liveText = t;
        m_label = kPredictionWaiting;
        Q_EMIT changed();
    }
    cancelRunning();
    if (!m_s.classify)
        return;
    m_running = std::make_shared<ClassificationCancel>();
    startDetached(predict(t, m_running), QStringLiteral("[CommandMode] prediction"));
}

QCoro::Task<> CommandModePrediction::predict(QString text, ClassificationCancelHandle cancel)
{
    QPointer<CommandModePrediction> self(this);
    co_await SchedulerSleep{m_s.scheduler, kDebounceMs, this};
    if (!self || cancel->isCancelled())
        co_return;
    auto classify = m_s.classify(text, cancel);
    const std::optional<VoiceRouteDecision> decision = co_await std::move(classify);
    // Dropped when cancelled meanwhile or when a newer partial replaced the text.
    if (!self || cancel->isCancelled() || !decision || m_liveText != text)
        co_return;
    if (m_running == cancel)
        m_running.reset();
    m_prediction = std::make_pair(text, *decision);
    m_label = m_s.label ? m_s.label(*decision) : QString();
    Q_EMIT changed();
}

std::optional<VoiceRouteDecision> CommandModePrediction::matching(const QString &finalText)
{
    const QString t = finalText.trimmed();
    if (!m_prediction || normalized(m_prediction->first) != normalized(t))
        return std::nullopt;
    const VoiceRouteDecision decision = m_prediction->second;
    cancelRunning();
    m_liveText = t;
    m_label = m_s.label ? m_s.label(decision) : QString();
    Q_EMIT changed();
    return decision;
}

void CommandModePrediction::routing(const QString &finalText)
{
    cancelRunning();
    m_prediction.reset();
    m_liveText = finalText.trimmed();
    m_label = kPredictionWaiting;
    Q_EMIT changed();
}

void CommandModePrediction::reset()
{
    cancelRunning();
    m_prediction.reset();
    if (m_liveText.isEmpty() && m_label.isEmpty())
        return;
    m_liveText.clear();
    m_label.clear();
    Q_EMIT changed();
}

#include "moc_CommandModePrediction.cpp"
