// The upgrade page's texts, meter and checkout addresses.

#include "account/PlanStore.h"
#include "account/UpgradePage.h"

#include "api/APIError.h"
#include "support/TestRunner.h"

#include "platform/Clock.h"
#include "platform/memory/MemoryUrlOpener.h"

#include <QTest>
#include <QCoroTimer>

using namespace upgradepage;

class UpgradePageTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void freeCard_data();
    void freeCard();
    void meter();
    void checkout_data();
    void checkout();
    void prices();
    void restoreWhenNothingLoads();
};

void UpgradePageTest::freeCard_data()
{
    QTest::addColumn<QString>("unit"); // "-": absent
    QTest::addColumn<qint64>("limit"); // -1: absent
    QTest::addColumn<qint64>("used"); // -1: absent
    QTest::addColumn<qint64>("remaining"); // -1: absent
    QTest::addColumn<bool>("loadFailed");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<double>("fraction"); // -1: no meter
    const QString tail = " used. " + kDefaultDetail;
    QTest::newRow("words left") << "words" << qint64(2000) << qint64(500) << qint64(1500) << false << "1,500 words left"
                                << "500 of 2,000" + tail << 0.25;
    QTest::newRow("one dictation, used computed")
        << "dictations" << qint64(10) << qint64(-1) << qint64(1) << false << "1 dictation left today"
        << "9 of 10" + tail << 0.9;
    QTest::newRow("none left") << "-" << qint64(10) << qint64(10) << qint64(0) << false << "No dictations left today"
                               << "10 of 10" + tail << 1.0;
    QTest::newRow("no words left, over the limit")
        << "words" << qint64(100) << qint64(150) << qint64(-5) << false << "No words left"
        << "150 of 100" + tail << 1.0;
    QTest::newRow("limit absent") << "words" << qint64(-1) << qint64(3) << qint64(3) << false << "Free plan"
                                  << kDefaultDetail << -1.0;
    QTest::newRow("Words with a capital counts dictations")
        << "Words" << qint64(10) << qint64(-1) << qint64(4) << false << "4 dictations left today"
        << "6 of 10" + tail << 0.6;
    QTest::newRow("load failed keeps the meter")
        << "words" << qint64(100) << qint64(50) << qint64(50) << true << "Free plan" << kDefaultDetail << 0.5;
}

void UpgradePageTest::freeCard()
{
    QFETCH(QString, unit);
    QFETCH(qint64, limit);
    QFETCH(qint64, used);
    QFETCH(qint64, remaining);
    QFETCH(bool, loadFailed);
    QFETCH(QString, title);
    QFETCH(QString, detail);
    QFETCH(double, fraction);
    VantorixUsageStatus u;
    if (unit != "-")
        u.usage_unit = unit;
    if (limit >= 0)
        u.usage_limit = limit;
    const bool words = unit == "words";
    if (used >= 0)
        (words ? u.words_used : u.transcriptions_used) = used;
    if (remaining != -1)
        (words ? u.words_remaining : u.transcriptions_remaining) = remaining;
    const PlanCard card = upgradepage::freeCard(u, loadFailed, QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(card.title, title);
    QCOMPARE(card.detail, detail);
    QCOMPARE(card.fraction.value_or(-1.0), fraction);
    QCOMPARE(upgradepage::freeCard(std::nullopt, false).title, QString("Free plan"));
}

void UpgradePageTest::meter()
{
    QCOMPARE(meterAccessibilityValue(0.25), QString("25 percent"));
    QCOMPARE(meterAccessibilityValue(1.0), QString("100 percent"));
    QCOMPARE(meterFillWidth(0, 400), 8.0);
    QCOMPARE(meterFillWidth(0.5, 400), 200.0);
    QVERIFY(meterIsFull(1.0));
    QVERIFY(!meterIsFull(0.99));
}

void UpgradePageTest::checkout_data()
{
    QTest::addColumn<QString>("upgradeURL"); // "-": no subscription; "": none in it
    QTest::addColumn<int>("tier");
    QTest::addColumn<QString>("opened");
    QTest::newRow("no subscription, Pro") << "-" << 0 << "https://vantorix.example/vantorix/dashboard/upgrade?plan=pro";
    QTest::newRow("no address, Business")
        << "" << 1 << "https://vantorix.example/vantorix/dashboard/upgrade?plan=business";
    QTest::newRow("address with ?") << "https://pay.example/checkout?ref=app" << 1
                                    << "https://pay.example/checkout?ref=app&plan=business";
    QTest::newRow("plain http elsewhere refused")
        << "http://pay.example/c" << 0 << "https://vantorix.example/vantorix/dashboard/upgrade?plan=pro";
    QTest::newRow("another scheme refused")
        << "file:///etc/passwd" << 0 << "https://vantorix.example/vantorix/dashboard/upgrade?plan=pro";
    QTest::newRow("http to loopback kept") << "http://127.0.0.1:8080/up" << 0 << "http://127.0.0.1:8080/up?plan=pro";
}

void UpgradePageTest::checkout()
{
    QFETCH(QString, upgradeURL);
    QFETCH(int, tier);
    QFETCH(QString, opened);
    ManualClock clock;
    std::optional<VantorixSubscription> subscription;
    if (upgradeURL != "-") {
        subscription = VantorixSubscription{};
        subscription->plan = "free";
        if (!upgradeURL.isEmpty())
            subscription->upgrade_url = upgradeURL;
    }
    PlanStore store({[subscription]() -> QCoro::Task<VantorixSubscription> {
                         if (!subscription)
                             throw APIError::httpError(404);
                         co_return *subscription;
                     },
                     nullptr, nullptr},
                    clock);
    store.refresh(true);
    MemoryUrlOpener opener;
    UpgradePageModel page(store, opener, "https://vantorix.example", [] {});
    page.setTier(Tier(tier));
    page.openCheckout();
    QCOMPARE(opener.opened, QList<QUrl>{QUrl(opened)});
    page.openBilling();
    QCOMPARE(opener.opened.last(), QUrl("https://vantorix.example/vantorix/billing"));
    QCOMPARE(page.siteName(), QString("vantorix.example"));
}

void UpgradePageTest::prices()
{
    VantorixPlanPrice p;
    p.plan = "pro";
    p.yearly_price = "$120";
    p.yearly_save_percent = 20;
    QMap<QString, VantorixPlanPrice> prices{{"pro", p}};
    QVERIFY(selectedPrice(prices, Tier::Pro).has_value());
    QVERIFY(!selectedPrice(prices, Tier::Business).has_value());
    const auto rows = priceRows(p);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().suffix, QString("a year"));
    QCOMPARE(rows.first().badge, QString("Save 20%"));
    p.per_seat = true;
    p.monthly_price = "$15";
    p.yearly_save_percent = 0;
    const auto both = priceRows(p);
    QCOMPARE(both.size(), 2);
    QCOMPARE(both.first().suffix, QString("per seat a month"));
    QCOMPARE(both.last().badge, QString());
    VantorixPlanPrice none;
    none.plan = "pro";
    QVERIFY(!selectedPrice({{"pro", none}}, Tier::Pro));
    QCOMPARE(footerNote(false), QString("Monthly or yearly. Cancel any time."));
}

void UpgradePageTest::restoreWhenNothingLoads()
{
    ManualClock clock;
    PlanStore store({[]() -> QCoro::Task<VantorixSubscription> {
                         co_await QCoro::sleepFor(std::chrono::milliseconds(20));
                         throw APIError::networkError("offline");
                     },
                     nullptr, nullptr},
                    clock);
    MemoryUrlOpener opener;
    UpgradePageModel page(store, opener, "https://vantorix.example", [] {});
    page.restorePurchase();
    QVERIFY(page.isRestoring());
    QTRY_VERIFY(!page.isRestoring());
    QCOMPARE(page.restoreMessage().value_or(QString()),
             QString("Couldn’t reach the server. Check your connection and try again."));
}

VANTORIX_TEST(UpgradePageTest)
#include "tst_UpgradePage.moc"
