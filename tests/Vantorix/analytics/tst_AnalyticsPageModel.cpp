// The analytics page's state over a service in memory: a range answered
// after the user chose another is kept for it and not shown; load errors;
// the application list; the time card's saves (the newest answer only, a
// failure shown), the recording switch reaching the tracker, the deletion
// that empties the tracker's unsent sessions; the request banner.

#include "FakeAnalyticsClient.h"

#include "analytics/AnalyticsPageModel.h"
#include "analytics/TimeRequestBannerModel.h"

#include "support/TestRunner.h"

#include "platform/Clock.h"

#include <QTest>

namespace {

QList<DailyProductivityPoint> analyticsDays(int count, qint64 words)
{
    QList<DailyProductivityPoint> points;
    for (int i = 0; i < count; ++i)
        points << DailyProductivityPoint{QDateTime(QDate(2026, 12, 1).addDays(i), QTime(0, 0), Qt::UTC), words,
                                         words * 1.5};
    return points;
}

struct AnalyticsPageRig {
    FakeAnalyticsClient client;
    ManualClock clock;
    QList<std::pair<bool, bool>> applied;
    int discarded = 0;
    std::unique_ptr<AnalyticsPageModel> model;

    AnalyticsPageModel &make(bool local = false)
    {
        AnalyticsPageModel::Services s{client, clock, clock, {}, {}, {}, {}};
        s.applyTracking = [this](bool enabled, bool titles) { applied << std::make_pair(enabled, titles); };
        s.discardTrackedTime = [this] { ++discarded; };
        s.allTimeWords = [] { return qint64(100); };
        if (local)
            s.localPoints = [](int days) { return analyticsDays(days, 0); };
        model = std::make_unique<AnalyticsPageModel>(std::move(s));
        model->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        return *model;
    }
};

QList<AnalyticsAppUsage> analyticsApps(int count)
{
    QList<AnalyticsAppUsage> apps;
    for (int i = 0; i < count; ++i)
        apps << AnalyticsAppUsage{QStringLiteral("App %1").arg(i), 100 - i, 1};
    return apps;
}

} // namespace

class AnalyticsPageModelTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // 30 → 7 while 30 loads: the 30-day answer is kept for 30 and not shown;
    // 7's answer is; back to 30 shows the kept copy at once.
    void aRangeAnsweredLateIsKeptNotShown()
    {
        AnalyticsPageRig rig;
        rig.client.points.insert(30, analyticsDays(30, 10));
        rig.client.points.insert(7, analyticsDays(7, 3));
        rig.client.held = true;
        AnalyticsPageModel &m = rig.make();
        m.shown();
        m.setRange(7);
        QCOMPARE(rig.client.pointCalls, (QList<int>{30, 7}));
        rig.client.release(0); // 30 answers after the switch
        QTRY_VERIFY(m.points().isEmpty());
        rig.client.release(1);
        QTRY_COMPARE(m.points().size(), 7);
        QCOMPARE(m.totalWords(), 21);
        QVERIFY(!m.isLoading());
        m.setRange(30);
        QCOMPARE(m.points().size(), 30); // the kept copy, before any answer
        QCOMPARE(m.allTimeWords(), 300); // the larger of the stored count and the range
    }

    void loadErrors_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        QTest::newRow("401") << 401 << "Your session expired. Please reconnect your account.";
        QTest::newRow("403") << 403 << "Access denied. Please reconnect your account and try again.";
    }
    void loadErrors()
    {
        QFETCH(int, status);
        QFETCH(QString, text);
        AnalyticsPageRig rig;
        rig.client.failStatus = status;
        AnalyticsPageModel &m = rig.make();
        m.loadAnalytics();
        QTRY_COMPARE(m.loadError().value_or(QString()), text);
        QVERIFY(m.points().isEmpty());
        QVERIFY(!m.isLoading());
    }

    // This computer's counters: exactly the range's days, no applications, no time card.
    void localCountersAskNoService()
    {
        AnalyticsPageRig rig;
        AnalyticsPageModel &m = rig.make(true);
        m.setRange(7);
        m.shown();
        QTRY_COMPARE(m.points().size(), 7);
        QVERIFY(m.apps().isEmpty());
        QVERIFY(rig.client.pointCalls.isEmpty());
        QCOMPARE(rig.client.rangeCalls, 0);
        QCOMPARE(m.rangeDescription(), QStringLiteral("Last 7 days, this computer"));
    }

    void applicationList_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("toggle");
        QTest::newRow("20 apps") << 20 << 8 << "Show all 20 apps";
        QTest::newRow("exactly 8") << 8 << 8 << "";
        QTest::newRow("3") << 3 << 3 << "";
    }
    void applicationList()
    {
        QFETCH(int, count);
        QFETCH(int, rows);
        QFETCH(QString, toggle);
        AnalyticsPageRig rig;
        rig.client.points.insert(30, analyticsDays(30, 10));
        rig.client.apps = analyticsApps(count);
        AnalyticsPageModel &m = rig.make();
        m.loadAnalytics();
        QTRY_COMPARE(m.apps().size(), count);
        QCOMPARE(m.shownAppRows().size(), rows);
        QCOMPARE(m.showAllText(), toggle);
        if (!toggle.isEmpty()) {
            m.toggleShowAllApps();
            QCOMPARE(m.shownAppRows().size(), count);
            QCOMPARE(m.showAllText(), QStringLiteral("Show fewer"));
        }
    }

    void applicationRows()
    {
        AnalyticsPageRig rig;
        rig.client.points.insert(30, analyticsDays(30, 10));
        rig.client.apps = {{QStringLiteral("Editor"), 997, 5}, {std::nullopt, 3, 1}};
        AnalyticsPageModel &m = rig.make();
        m.loadAnalytics();
        QTRY_COMPARE(m.apps().size(), 2);
        const QList<AnalyticsPageModel::AppRow> rows = m.shownAppRows();
        QCOMPARE(rows.at(0).valueText, QStringLiteral("997 \u00B7 100%"));
        QCOMPARE(rows.at(1).name, QStringLiteral("Unknown app"));
        QVERIFY(!rows.at(1).clickable);
        QCOMPARE(rows.at(1).valueText, QStringLiteral("3 \u00B7 <1%"));
        QCOMPARE(AnalyticsPageModel::colorKey(QStringLiteral("  Editor\t")),
                 AnalyticsPageModel::colorKey(QStringLiteral("editor")));
        QVERIFY(AnalyticsPageModel::colorKey(QStringLiteral("Editor"))
                != AnalyticsPageModel::colorKey(QStringLiteral("Edit or")));
    }

    // "Record which apps I use" off: one change with the single member
    // "enabled", and the tracker follows the answer.
    void recordingSwitchReachesTheTracker()
    {
        AnalyticsPageRig rig;
        rig.client.settings.enabled = true;
        AnalyticsPageModel &m = rig.make();
        m.loadTime();
        QTRY_VERIFY(m.timeSettings().has_value());
        QCOMPARE(rig.applied, (QList<std::pair<bool, bool>>{{true, false}}));
        m.setRecording(false);
        QTRY_COMPARE(rig.applied.size(), 2);
        QCOMPARE(rig.client.changes, (QList<QJsonObject>{QJsonObject{{"enabled", false}}}));
        QCOMPARE(rig.applied.last(), std::make_pair(false, false));
        QVERIFY(!m.timeSettings()->enabled);
    }

    // Two saves out at once, answered in the other order: the newest stands.
    void theNewestSaveStands()
    {
        AnalyticsPageRig rig;
        rig.client.held = true;
        AnalyticsPageModel &m = rig.make();
        m.setRecording(true);
        m.setRecording(false);
        QVERIFY(m.isSaving());
        rig.client.release(1); // the newer (off) answers first
        QTRY_COMPARE(rig.applied.size(), 1);
        rig.client.release(0); // the older (on) arrives late
        QTRY_VERIFY(!m.isSaving());
        QCOMPARE(rig.applied, (QList<std::pair<bool, bool>>{{false, false}}));
        QVERIFY(!m.timeSettings()->enabled);
    }

    void aFailedSaveIsShown()
    {
        AnalyticsPageRig rig;
        rig.client.failStatus = 503;
        AnalyticsPageModel &m = rig.make();
        m.setTitles(true);
        QTRY_VERIFY(m.timeError().has_value());
        QVERIFY(m.timeError()->startsWith(QStringLiteral("Could not save the time settings: ")));
        QVERIFY(rig.applied.isEmpty());
    }

    // The first click arms, the second deletes; the tracker's unsent sessions go too.
    void deletionEmptiesTheUnsentSessions()
    {
        AnalyticsPageRig rig;
        AnalyticsPageModel &m = rig.make();
        QCOMPARE(m.deleteButtonText(), QStringLiteral("Delete my time data"));
        m.deleteTapped();
        QCOMPARE(m.deleteButtonText(), QStringLiteral("Click again to delete everything"));
        QCOMPARE(rig.client.deletions, 0);
        m.deleteTapped();
        QTRY_COMPARE(rig.discarded, 1);
        QCOMPARE(rig.client.deletions, 1);
        QCOMPARE(m.deleteButtonText(), QStringLiteral("Delete my time data"));
    }

    // While the service still builds the range: one more load 8 s later; leaving cancels it.
    void buildingAsksOnceMore()
    {
        AnalyticsPageRig rig;
        struct BuildingClient : FakeAnalyticsClient {
            QCoro::Task<TimeRangeResponse> timeRange(QString, QString) override
            {
                ++rangeCalls;
                TimeRangeResponse r;
                r.building = true;
                co_return r;
            }
        };
        BuildingClient building;
        AnalyticsPageModel::Services s{building, rig.clock, rig.clock, {}, {}, {}, {}};
        AnalyticsPageModel model(std::move(s));
        model.shown();
        QTRY_COMPARE(building.rangeCalls, 1);
        rig.clock.advance(AnalyticsPageModel::kBuildingRefreshMs - 1);
        QCOMPARE(building.rangeCalls, 1);
        rig.clock.advance(1);
        QTRY_COMPARE(building.rangeCalls, 2);
        model.left();
        rig.clock.advance(AnalyticsPageModel::kBuildingRefreshMs * 3);
        QTest::qWait(20);
        QCOMPARE(building.rangeCalls, 2);
    }

    void requestBanner_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("message");
        QTest::newRow("unnamed first request") << true << false << "Your workspace asks to see your time per app.";
        QTest::newRow("signed out") << false << false << "";
        QTest::newRow("error") << true << true << "";
    }
    void requestBanner()
    {
        QFETCH(bool, signedIn);
        QFETCH(bool, fails);
        QFETCH(QString, message);
        FakeAnalyticsClient client;
        client.settings.requests = {{QStringLiteral("c1"), std::nullopt},
                                    {QStringLiteral("c2"), QStringLiteral("Acme")}};
        if (fails)
            client.failStatus = 500;
        TimeRequestBannerModel banner(client, [signedIn] { return signedIn; });
        banner.load();
        QTest::qWait(20);
        QCOMPARE(banner.message(), message);
    }
};

VANTORIX_TEST(AnalyticsPageModelTest)
#include "tst_AnalyticsPageModel.moc"
