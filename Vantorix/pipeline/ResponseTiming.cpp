#include "pipeline/ResponseTiming.h"

#include "pipeline/PendingRequest.h"

#include <algorithm>
#include <cmath>

namespace timing {

double perSecondAllowanceMs(const QString &transport)
{
    return transport == responder::WebSocket ? 15.0 : 50.0;
}

double responseTimeout(double durationSeconds, const QList<double> &successHistory)
{
    const double lengthMs = std::max(0.0, durationSeconds * 1000.0);
    const double base = 1500.0 + 1.8 * lengthMs;
    double candidate = std::max(0.0, base);
    if (!successHistory.isEmpty()) {
        QList<double> sorted = successHistory;
        std::sort(sorted.begin(), sorted.end());
        const auto index = qsizetype(std::floor(0.95 * double(sorted.size() - 1)));
        const double p95 = sorted.at(index);
        if (p95 > 0)
            candidate = std::max(base, 1.25 * p95);
    }
    return std::clamp(candidate, kMinTimeoutMs, kMaxTimeoutMs);
}

double expectedLatencyMs(const QList<double> &baselines, const QString &transport, double durationSeconds)
{
    double base = kNoBaselineMs;
    if (!baselines.isEmpty()) {
        QList<double> sorted = baselines;
        std::sort(sorted.begin(), sorted.end());
        base = sorted.at(sorted.size() / 2);
    }
    return base + perSecondAllowanceMs(transport) * std::max(0.0, durationSeconds);
}

double hedgeAfterMs(double expectedMs)
{
    return std::max(2.0 * expectedMs, kMinHedgeAfterMs);
}

double baselineLatency(const QString &transport, double latencyMs, double durationSeconds)
{
    const double value = latencyMs - perSecondAllowanceMs(transport) * std::max(0.0, durationSeconds);
    return std::max(0.0, value);
}

void appendToHistory(QList<double> &history, double value)
{
    history.append(value);
    while (history.size() > kHistoryLimit)
        history.removeFirst();
}

} // namespace timing
