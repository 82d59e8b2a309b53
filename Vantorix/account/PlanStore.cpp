#include "account/PlanStore.h"

#include "api/APIError.h"
#include "foundation/FileLog.h"

#include "platform/Clock.h"

#include <QPointer>

PlanStore::PlanStore(Hooks hooks, Clock &clock, QObject *parent)
    : QObject(parent), m_hooks(std::move(hooks)), m_clock(clock)
{}

bool PlanStore::isPro() const
{
    if (m_subscription)
        if (m_subscription->plan == QLatin1String("pro"))
            return true;
    return m_usage && m_usage->is_premium.value_or(false);
}

bool PlanStore::shouldShowUpgrade() const
{
    return m_hasLoaded && !m_loadFailed && m_subscription && !isPro();
}

QCoro::Task<void> PlanStore::refresh(bool force)
{
    const QDateTime now = m_clock.now();
    if (!force && m_lastLoad.isValid() && m_lastLoad.msecsTo(now) <= kThrottleSeconds * 1000)
        co_return;
    m_lastLoad = now;
    QPointer<PlanStore> self(this);
    const Hooks hooks = m_hooks;
    auto fetch = [](auto call) -> decltype(call()) {
        if (!call)
            throw APIError::authenticationRequired();
        co_return co_await call();
    };
    // Both requests start before either is awaited.
    auto subscriptionTask = fetch(hooks.fetchSubscription);
    auto usageTask = fetch(hooks.fetchUsageStatus);

    std::optional<VantorixSubscription> subscription;
    QString failure;
    try {
        subscription = co_await std::move(subscriptionTask);
    } catch (...) {
        failure = describeError(std::current_exception());
    }
    if (self) {
        if (subscription) {
            self->m_subscription = subscription;
            self->m_loadFailed = false;
        } else {
            self->m_loadFailed = !self->m_subscription.has_value();
            verboseLog(QStringLiteral("[PlanStore] Could not load the plan: %1").arg(failure));
        }
        Q_EMIT self->changed();
    }
    std::optional<VantorixUsageStatus> usage;
    try {
        usage = co_await std::move(usageTask);
    } catch (...) {}
    if (!self)
        co_return;
    if (usage)
        self->m_usage = usage;
    self->m_hasLoaded = true;
    Q_EMIT self->changed();
}

QCoro::Task<void> PlanStore::loadPrices()
{
    QPointer<PlanStore> self(this);
    const auto fetchPlans = m_hooks.fetchPlans;
    QMap<QString, VantorixPlanPrice> prices;
    try {
        if (fetchPlans) {
            const QList<VantorixPlanPrice> plans = co_await fetchPlans();
            for (const VantorixPlanPrice &p : plans)
                if (!prices.contains(p.plan))
                    prices.insert(p.plan, p);
        }
    } catch (...) {
        prices.clear();
    }
    if (!self)
        co_return;
    self->m_prices = prices;
    Q_EMIT self->changed();
}

#include "moc_PlanStore.cpp"
