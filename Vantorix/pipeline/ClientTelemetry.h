#pragma once
// The client telemetry of takes: the events of a request's life, the answer's
// latency (which feeds the adaptive time-out and the second attempt's delay)
// and the paste event of the text it produced.

#include "pipeline/PendingRequest.h"
#include "pipeline/TakeSession.h"

#include "platform/Clock.h"

#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

class ClientTelemetry {
public:
    // Where events go and what they say about the device and the user's choices.
    struct Sources {
        std::function<void(const QVariantMap &)> send;
        std::function<QString()> deviceID;
        std::function<QString()> defaultChatModel;
        std::function<QString()> selectedModel;
        std::function<bool()> accessibilityGranted;
    };

    ClientTelemetry(Sources sources, Clock &clock, TakeSession &take);

    // One event; without a request it describes the pending one, if any.
    void sendClientEvent(const QString &event, const QString &step, const QString &status,
                         const std::optional<PendingNetworkRequest> &request = std::nullopt,
                         const std::optional<QString> &transport = std::nullopt,
                         std::optional<double> durationMs = std::nullopt,
                         const std::optional<QString> &errorMessage = std::nullopt, const QVariantMap &metadata = {});
    // An answer arrived: its latency is remembered and the paste context set.
    void recordResponseReceived(int textLength, const std::optional<PendingNetworkRequest> &request = std::nullopt,
                                const std::optional<QString> &responder = std::nullopt);
    // The text of the last answer was pasted (once per answer).
    void recordPasteTriggered(const std::optional<QString> &targetApp, int textLength, const QString &method,
                              bool autoSubmitted, const QVariantMap &extra = {});

    double msSince(const QDateTime &t) const;

private:
    void takeSuccessfulLatency();
    void recordBaselineLatency(const QString &transport, double latencyMs, double durationSeconds);

    Sources m_sources;
    Clock &m_clock;
    TakeSession &m_take;
};
