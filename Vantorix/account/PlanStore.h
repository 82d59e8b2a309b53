#pragma once
// What the service reports about the signed-in account's plan: the
// subscription, today's usage with its limit, and the paid plans' prices.
// Display state only; nothing is switched on or off by it.
//
// refresh() is throttled to once in 20 seconds unless forced; both of its
// requests run concurrently and are applied subscription first. Main thread.

#include "api/PlanRecords.h"

#include <QCoroTask>

#include <QDateTime>
#include <QMap>
#include <QObject>
#include <functional>
#include <optional>

class Clock;

class PlanStore : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kThrottleSeconds = 20;

    struct Hooks {
        std::function<QCoro::Task<VantorixSubscription>()> fetchSubscription;
        std::function<QCoro::Task<VantorixUsageStatus>()> fetchUsageStatus;
        std::function<QCoro::Task<QList<VantorixPlanPrice>>()> fetchPlans;
    };

    PlanStore(Hooks hooks, Clock &clock, QObject *parent = nullptr);

    const std::optional<VantorixSubscription> &subscription() const { return m_subscription; }
    const std::optional<VantorixUsageStatus> &usage() const { return m_usage; }
    bool hasLoaded() const { return m_hasLoaded; }
    bool loadFailed() const { return m_loadFailed; }
    const QMap<QString, VantorixPlanPrice> &prices() const { return m_prices; }
    QDateTime lastLoad() const { return m_lastLoad; }

    bool isPro() const;
    bool shouldShowUpgrade() const;

    QCoro::Task<void> refresh(bool force);
    QCoro::Task<void> loadPrices();

Q_SIGNALS:
    void changed();

private:
    Hooks m_hooks;
    Clock &m_clock;
    std::optional<VantorixSubscription> m_subscription;
    std::optional<VantorixUsageStatus> m_usage;
    bool m_hasLoaded = false;
    bool m_loadFailed = false;
    QMap<QString, VantorixPlanPrice> m_prices;
    QDateTime m_lastLoad; // invalid: the distant past
};
