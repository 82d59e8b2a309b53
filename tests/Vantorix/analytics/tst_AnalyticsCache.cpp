// The analytics cache: keys per account and source, the file's form (dates
// from 2001, a point without its date drops the whole file), a store that
// keeps the known applications, warming (age, one fetch at a time, nothing
// for this computer's counters) and a warm that ends after a sign-out.

#include "FakeAnalyticsClient.h"

#include "analytics/AnalyticsCache.h"

#include "support/TestRunner.h"

#include "foundation/FoundationSettings.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct AnalyticsCacheRig {
    QTemporaryDir dir;
    FakeAnalyticsClient client;
    UserDefaults defaults;
    ManualClock clock;
    std::unique_ptr<AnalyticsCache> cache;

    QString file() const { return dir.filePath(QStringLiteral("analytics-cache.json")); }
    AnalyticsCache &make()
    {
        cache = std::make_unique<AnalyticsCache>(client, defaults, clock, file());
        return *cache;
    }
    void signIn(const QString &email) { settings::write(defaults, foundationsettings::kConnectedUserEmail, email); }
};

QList<DailyProductivityPoint> cachedDays(int count)
{
    QList<DailyProductivityPoint> points;
    for (int i = 0; i < count; ++i)
        points << DailyProductivityPoint{QDateTime(QDate(2026, 12, 1).addDays(i), QTime(0, 0), Qt::UTC), 10 + i, 15.5};
    return points;
}

} // namespace

class AnalyticsCacheTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keys_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("local");
        QTest::addColumn<QString>("key");
        QTest::newRow("no address") << "" << false << "|server|30";
        QTest::newRow("capitals") << "A@X" << false << "a@x|server|30";
        QTest::newRow("a space is kept") << " a@x" << false << " a@x|server|30";
        QTest::newRow("this computer") << "a@x" << true << "a@x|mac|30";
    }
    void keys()
    {
        QFETCH(QString, email);
        QFETCH(bool, local);
        QFETCH(QString, key);
        AnalyticsCacheRig rig;
        if (!email.isEmpty())
            rig.signIn(email);
        QCOMPARE(rig.make().key(30, local), key);
    }

    // Across launches; a store without applications keeps the known ones.
    void fileAcrossLaunches()
    {
        AnalyticsCacheRig rig;
        rig.signIn(QStringLiteral("a@x"));
        {
            AnalyticsCache &c = rig.make();
            c.store(cachedDays(3), QList<AnalyticsAppUsage>{{QStringLiteral("Editor"), 30, 2}, {std::nullopt, 3, 1}},
                    30, false);
            c.store(cachedDays(2), std::nullopt, 30, false);
            c.store(cachedDays(1), std::nullopt, 30, true);
        }
        AnalyticsCache &again = rig.make();
        const std::optional<AnalyticsCache::Entry> server = again.entry(30, false);
        QVERIFY(server);
        QCOMPARE(server->points, cachedDays(2));
        QVERIFY(server->apps);
        QCOMPARE(server->apps->size(), 2);
        QCOMPARE(server->apps->at(1).app, std::nullopt);
        QCOMPARE(again.entry(30, true)->points.size(), 1);
        QVERIFY(!again.entry(30, true)->apps);
        rig.signIn(QStringLiteral("b@x"));
        QVERIFY(!again.entry(30, false)); // another account's
    }

    void fileForm()
    {
        // Dates count from 2001-01-01 UTC.
        const auto decoded = AnalyticsCache::decode(
            R"({"|server|7":{"points":[{"date":0,"words":5,"timeSaved":7.5}],"savedAt":86400}})");
        QVERIFY(decoded);
        const AnalyticsCache::Entry e = decoded->value(QStringLiteral("|server|7"));
        QCOMPARE(e.points.first().date, QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC));
        QCOMPARE(e.savedAt, QDateTime(QDate(2001, 1, 2), QTime(0, 0), Qt::UTC));
        QVERIFY(!e.apps);
        // One point without its date: nothing of the file is used.
        QVERIFY(!AnalyticsCache::decode(R"({"a|server|7":{"points":[{"date":0,"words":5,"timeSaved":1}],"savedAt":1},)"
                                        R"("b|server|7":{"points":[{"words":5,"timeSaved":1}],"savedAt":1}})"));
        QVERIFY(
            !AnalyticsCache::decode(R"({"a|server|7":{"points":[{"date":0,"words":5.5,"timeSaved":1}],"savedAt":1}})"));
        const QMap<QString, AnalyticsCache::Entry> entries{{QStringLiteral("k"), e}};
        QCOMPARE(AnalyticsCache::decode(AnalyticsCache::encode(entries))->value(QStringLiteral("k")).points, e.points);
    }

    // An entry exactly maxAge old is warmed again, a moment younger is not;
    // one without applications always is; two warms make one fetch.
    void warming()
    {
        AnalyticsCacheRig rig;
        AnalyticsCache &c = rig.make();
        rig.client.points.insert(30, cachedDays(30));
        c.warm(30, true, 600);
        QVERIFY(rig.client.pointCalls.isEmpty());
        c.store(cachedDays(30), QList<AnalyticsAppUsage>{}, 30, false);
        rig.clock.advance(599999);
        c.warm(30, false, 600);
        QVERIFY(rig.client.pointCalls.isEmpty());
        rig.clock.advance(1);
        rig.client.held = true;
        c.warm(30, false, 600);
        c.warm(30, false, 600);
        QCOMPARE(rig.client.pointCalls, QList<int>{30});
        rig.client.release(0);
        QTRY_COMPARE(c.entry(30, false)->savedAt, rig.clock.now());
        rig.client.held = false;
        c.store(cachedDays(7), std::nullopt, 7, false);
        c.warm(7, false, 600); // no applications known: never fresh
        QTRY_COMPARE(rig.client.pointCalls, (QList<int>{30, 7}));
    }

    // A warm that ends after the cache was cleared (a sign-out) stores nothing.
    void aWarmAfterSignOutStoresNothing()
    {
        AnalyticsCacheRig rig;
        rig.signIn(QStringLiteral("a@x"));
        AnalyticsCache &c = rig.make();
        rig.client.points.insert(30, cachedDays(30));
        rig.client.held = true;
        c.warm(30, false, 600);
        c.clear();
        rig.signIn(QStringLiteral("b@x"));
        rig.client.release(0);
        QTest::qWait(20);
        QVERIFY(!c.entry(30, false));
        rig.signIn(QStringLiteral("a@x"));
        QVERIFY(!c.entry(30, false));
        c.flush();
        QVERIFY(!QFile::exists(rig.file()));
    }
};

VANTORIX_TEST(AnalyticsCacheTest)
#include "tst_AnalyticsCache.moc"
