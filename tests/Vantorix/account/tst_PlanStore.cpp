// The plan store: the refresh throttle, what a failure leaves, isPro and the
// price list.

#include "account/PlanStore.h"

#include "api/APIError.h"
#include "support/TestRunner.h"

#include "platform/Clock.h"

#include <QTest>

namespace {

struct PlanStoreRig {
    ManualClock clock;
    int subscriptionCalls = 0;
    int usageCalls = 0;
    std::optional<VantorixSubscription> subscription; // none: the request fails
    std::optional<VantorixUsageStatus> usage;
    std::optional<QList<VantorixPlanPrice>> plans;
    PlanStore store{PlanStore::Hooks{[this]() -> QCoro::Task<VantorixSubscription> {
                                         ++subscriptionCalls;
                                         if (!subscription)
                                             throw APIError::httpError(500);
                                         co_return *subscription;
                                     },
                                     [this]() -> QCoro::Task<VantorixUsageStatus> {
                                         ++usageCalls;
                                         if (!usage)
                                             throw APIError::networkError("offline");
                                         co_return *usage;
                                     },
                                     [this]() -> QCoro::Task<QList<VantorixPlanPrice>> {
                                         if (!plans)
                                             throw APIError::decodingError();
                                         co_return *plans;
                                     }},
                    clock};
    static VantorixSubscription plan(const QString &name)
    {
        VantorixSubscription s;
        s.plan = name;
        return s;
    }
};

} // namespace

class PlanStoreTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void throttle_data();
    void throttle();
    void failuresKeepWhatWasReceived();
    void isPro_data();
    void isPro();
    void pricesFirstRecordWinsAndFailureEmpties();
};

void PlanStoreTest::throttle_data()
{
    QTest::addColumn<bool>("firstForced");
    QTest::addColumn<qint64>("gapMs");
    QTest::addColumn<bool>("secondForced");
    QTest::addColumn<int>("requests");
    QTest::newRow("exactly 20 s: skipped") << false << qint64(20000) << false << 1;
    QTest::newRow("just over 20 s: runs") << false << qint64(20001) << false << 2;
    QTest::newRow("forced after 1 s: runs") << false << qint64(1000) << true << 2;
    QTest::newRow("10 s after a forced one: skipped") << true << qint64(10000) << false << 1;
}

void PlanStoreTest::throttle()
{
    QFETCH(bool, firstForced);
    QFETCH(qint64, gapMs);
    QFETCH(bool, secondForced);
    QFETCH(int, requests);
    PlanStoreRig rig;
    rig.subscription = PlanStoreRig::plan("free");
    rig.store.refresh(firstForced);
    rig.clock.advance(gapMs);
    rig.store.refresh(secondForced);
    QCOMPARE(rig.subscriptionCalls, requests);
    QCOMPARE(rig.usageCalls, requests);
}

void PlanStoreTest::failuresKeepWhatWasReceived()
{
    PlanStoreRig rig;
    rig.store.refresh(true);
    QVERIFY(rig.store.hasLoaded());
    QVERIFY(rig.store.loadFailed());
    QVERIFY(!rig.store.subscription());
    QVERIFY(!rig.store.usage());
    QVERIFY(!rig.store.shouldShowUpgrade());

    rig.subscription = PlanStoreRig::plan("free");
    rig.usage = VantorixUsageStatus{};
    rig.store.refresh(true);
    QVERIFY(!rig.store.loadFailed());
    QVERIFY(rig.store.shouldShowUpgrade());

    rig.subscription.reset();
    rig.usage.reset();
    rig.store.refresh(true);
    QVERIFY(!rig.store.loadFailed()); // a subscription was received before
    QCOMPARE(rig.store.subscription()->plan, QString("free"));
    QVERIFY(rig.store.usage().has_value());
}

void PlanStoreTest::isPro_data()
{
    QTest::addColumn<QString>("plan"); // "-": no subscription
    QTest::addColumn<int>("premium"); // -1 absent, 0 false, 1 true; -2 no usage
    QTest::addColumn<bool>("pro");
    QTest::addColumn<bool>("showUpgrade");
    QTest::newRow("pro") << "pro" << -2 << true << false;
    QTest::newRow("Pro with a capital") << "Pro" << -1 << false << true;
    QTest::newRow("other plan, premium usage") << "team" << 1 << true << false;
    QTest::newRow("free, not premium") << "free" << 0 << false << true;
    QTest::newRow("no subscription, premium usage") << "-" << 1 << true << false;
    QTest::newRow("nothing") << "-" << -2 << false << false;
}

void PlanStoreTest::isPro()
{
    QFETCH(QString, plan);
    QFETCH(int, premium);
    QFETCH(bool, pro);
    QFETCH(bool, showUpgrade);
    PlanStoreRig rig;
    if (plan != "-")
        rig.subscription = PlanStoreRig::plan(plan);
    if (premium != -2) {
        VantorixUsageStatus u;
        if (premium >= 0)
            u.is_premium = premium == 1;
        rig.usage = u;
    }
    rig.store.refresh(true);
    QCOMPARE(rig.store.isPro(), pro);
    QCOMPARE(rig.store.shouldShowUpgrade(), showUpgrade);
}

void PlanStoreTest::pricesFirstRecordWinsAndFailureEmpties()
{
    PlanStoreRig rig;
    VantorixPlanPrice first;
    first.plan = "pro";
    first.monthly_price = "$12";
    VantorixPlanPrice second = first;
    second.monthly_price = "$99";
    rig.plans = QList<VantorixPlanPrice>{first, second};
    rig.store.loadPrices();
    QCOMPARE(rig.store.prices().value("pro").monthly_price.value_or(QString()), QString("$12"));
    rig.plans.reset();
    rig.store.loadPrices();
    QVERIFY(rig.store.prices().isEmpty());
}

VANTORIX_TEST(PlanStoreTest)
#include "tst_PlanStore.moc"
