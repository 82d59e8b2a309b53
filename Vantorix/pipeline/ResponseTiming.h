#pragma once
// The adaptive response time-out of a take and the delay of its hedged second
// attempt, from the take's length and the recent latencies.

#include <QList>
#include <QString>

namespace timing {

inline constexpr int kHistoryLimit = 20;
inline constexpr double kMinTimeoutMs = 6000;
inline constexpr double kMaxTimeoutMs = 30000;
inline constexpr double kNoBaselineMs = 800;
inline constexpr double kMinHedgeAfterMs = 1500;

// Milliseconds allowed per second of take: 15 on the socket, 50 otherwise.
double perSecondAllowanceMs(const QString &transport);

// 1500 + 1.8 × the take in ms, raised to 1.25 × the p95 of the success
// history, clamped to 6000 … 30000.
double responseTimeout(double durationSeconds, const QList<double> &successHistory);

// The baseline median (800 when none) plus the per-second allowance.
double expectedLatencyMs(const QList<double> &baselines, const QString &transport, double durationSeconds);

double hedgeAfterMs(double expectedMs);

// A latency with the take's per-second allowance taken off, never negative.
double baselineLatency(const QString &transport, double latencyMs, double durationSeconds);

// Appends and keeps the newest kHistoryLimit entries.
void appendToHistory(QList<double> &history, double value);

} // namespace timing
