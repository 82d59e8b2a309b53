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
        // The error card: its title, the failure's words and "Try again", which loads anew.
        const std::optional<AnalyticsPageModel::StateCard> card = m.stateCard();
        QVERIFY(card);
        QCOMPARE(card->kind, AnalyticsPageModel::StateCard::Kind::Error);
        QCOMPARE(card->title, QStringLiteral("Couldn\u2019t load analytics"));
        QCOMPARE(card->message, text);
        QVERIFY(card->tryAgain);
        rig.client.failStatus.reset();
        m.loadAnalytics();
        QTRY_VERIFY(!m.loadError());
        QVERIFY(!m.stateCard() || !m.stateCard()->tryAgain);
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

    // The day view steps back freely, never past the present; "Today" returns.
    void dayNavigation()
    {
        AnalyticsPageRig rig;
        rig.clock.setNow(QDateTime(QDate(2026, 12, 14), QTime(9, 0)));
        AnalyticsPageModel &m = rig.make();
        m.shown();
        QTRY_COMPARE(rig.client.dayCalls, QStringList{"2026-12-14"});
        QVERIFY(m.selectedDayIsToday());
        QVERIFY(!m.canStepForward());
        m.shiftDay(1);
        QCOMPARE(rig.client.dayCalls.size(), 1);
        m.shiftDay(-1);
        QCOMPARE(rig.client.dayCalls.last(), QStringLiteral("2026-12-13"));
        QVERIFY(m.canStepForward());
        QVERIFY(!m.selectedDayIsToday());
        QCOMPARE(m.selectedDayText(), QStringLiteral("Sunday, Dec 13"));
        m.showToday();
        QCOMPARE(rig.client.dayCalls.last(), QStringLiteral("2026-12-14"));
        QVERIFY(m.selectedDayIsToday());
    }

    // A card opened at 23:30 and used after midnight: "Today" shows, but the
    // right chevron cannot move to 23:30 of a day that has not come yet.
    void aCardFromYesterdayEvening()
    {
        AnalyticsPageRig rig;
        rig.clock.setNow(QDateTime(QDate(2026, 12, 14), QTime(23, 30)));
        AnalyticsPageModel &m = rig.make();
        m.shown();
        QTRY_COMPARE(rig.client.dayCalls.size(), 1);
        rig.clock.setNow(QDateTime(QDate(2026, 12, 15), QTime(0, 30)));
        QVERIFY(!m.selectedDayIsToday());
        QVERIFY(m.canStepForward());
        m.shiftDay(1);
        QCOMPARE(rig.client.dayCalls.size(), 1);
        QCOMPARE(m.selectedDayText(), QStringLiteral("Monday, Dec 14"));
        m.showToday();
        QCOMPARE(rig.client.dayCalls.last(), QStringLiteral("2026-12-15"));
    }

    // An answer for a day the user has left is dropped; the old day stays on screen meanwhile.
    void aLateDayAnswerIsDropped()
    {
        AnalyticsPageRig rig;
        rig.clock.setNow(QDateTime(QDate(2026, 12, 14), QTime(9, 0)));
        rig.client.dayAnswers.insert("2026-12-14", TimeDayResponse{{}, 600, {}, {}, false, {}, {}});
        rig.client.dayAnswers.insert("2026-12-13", TimeDayResponse{{}, 1200, {}, {}, false, {}, {}});
        rig.client.daysHeld = true;
        AnalyticsPageModel &m = rig.make();
        m.shown();
        QTRY_COMPARE(rig.client.heldCount(), 1);
        rig.client.release(0);
        QTRY_VERIFY(m.timeDay().has_value());
        QCOMPARE(m.dayActiveText(), QStringLiteral("10m"));
        m.shiftDay(-1);
        m.shiftDay(1);
        m.shiftDay(-1); // the 14th asked again in between, then the 13th
        QCOMPARE(rig.client.dayCalls, (QStringList{"2026-12-14", "2026-12-13", "2026-12-14", "2026-12-13"}));
        QCOMPARE(m.dayActiveText(), QStringLiteral("10m")); // kept while the new day loads
        rig.client.release(3);
        QTRY_COMPARE(m.dayActiveText(), QStringLiteral("20m"));
        rig.client.release(2); // the 14th's answer arrives late
        rig.client.release(1);
        QTest::qWait(20);
        QCOMPARE(m.timeDay()->day, QStringLiteral("2026-12-13"));
        QCOMPARE(m.dayActiveText(), QStringLiteral("20m"));
    }

    // A range and a day both building: one refresh 8 s later asks both again, then none.
    void buildingRangeAndDayRefreshOnce()
    {
        AnalyticsPageRig rig;
        rig.client.buildingAnswers = 2;
        AnalyticsPageModel &m = rig.make();
        m.shown();
        QTRY_COMPARE(rig.client.dayCalls.size(), 1);
        QCOMPARE(rig.client.rangeCalls, 1);
        QVERIFY(m.timeIsBusy());
        QCOMPARE(m.analysisPlaceholder(), QStringLiteral("Writing your analysis…"));
        QCOMPARE(rig.clock.pendingTimers(), 1);
        rig.clock.advance(AnalyticsPageModel::kBuildingRefreshMs);
        QTRY_COMPARE(rig.client.dayCalls.size(), 2);
        QCOMPARE(rig.client.rangeCalls, 2);
        rig.clock.advance(AnalyticsPageModel::kBuildingRefreshMs * 3);
        QTest::qWait(20);
        QCOMPARE(rig.client.rangeCalls, 2);
        QCOMPARE(rig.client.dayCalls.size(), 2);
        QVERIFY(!m.timeIsBusy());
        QCOMPARE(rig.client.settingsCalls, 1);
    }

    // A new range asks for the range only, from 6 days ago to today.
    void aRangeChangeAsksTheRangeOnly()
    {
        AnalyticsPageRig rig;
        rig.clock.setNow(QDateTime(QDate(2026, 12, 14), QTime(9, 0)));
        struct RangeClient : FakeAnalyticsClient {
            QStringList asked;
            QCoro::Task<TimeRangeResponse> timeRange(QString from, QString to) override
            {
                asked << from + QLatin1Char('/') + to;
                co_return TimeRangeResponse{};
            }
        };
        RangeClient client;
        AnalyticsPageModel::Services s{client, rig.clock, rig.clock, {}, {}, {}, {}};
        AnalyticsPageModel m(std::move(s));
        m.shown();
        QTRY_COMPARE(client.dayCalls.size(), 1);
        m.setRange(7);
        QTRY_COMPARE(client.asked, (QStringList{"2026-11-15/2026-12-14", "2026-12-08/2026-12-14"}));
        QCOMPARE(client.settingsCalls, 1);
        QCOMPARE(client.dayCalls.size(), 1);
    }

    void timeSubtitle_data()
    {
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<qint64>("active");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("no settings yet") << false << false << qint64(0) << "Which apps you use and for how long.";
        QTest::newRow("off") << true << false << qint64(4000)
                             << "Off. Which apps you use and for how long, with an AI look at your day.";
        QTest::newRow("active time") << true << true << qint64(4000) << "1h 06m in apps over the last 30 days.";
        QTest::newRow("nothing yet") << true << true << qint64(0)
                                     << "Recording. Your first analysis appears after about 15 minutes of work.";
    }
    void timeSubtitle()
    {
        QFETCH(bool, loaded);
        QFETCH(bool, enabled);
        QFETCH(qint64, active);
        QFETCH(QString, subtitle);
        struct ActiveClient : FakeAnalyticsClient {
            qint64 active = 0;
            QCoro::Task<TimeRangeResponse> timeRange(QString, QString) override
            {
                TimeRangeResponse r;
                r.active_seconds = active;
                co_return r;
            }
        };
        ActiveClient client;
        client.active = active;
        client.settings.enabled = enabled;
        if (!loaded)
            client.failStatus = 503;
        ManualClock clock;
        AnalyticsPageModel m(AnalyticsPageModel::Services{client, clock, clock, {}, {}, {}, {}});
        m.shown();
        QTRY_VERIFY(!m.timeIsBusy());
        QTRY_COMPARE(m.timeSummary(), subtitle);
        QCOMPARE(m.showsModePicker(), loaded && enabled);
        // Off with a range of no days: the card offers "Turn on".
        QCOMPARE(m.showsOffState(), loaded && !enabled);
    }

    // Hover, mark and best: which day the header sums up and the chart highlights.
    void markedDay()
    {
        AnalyticsPageRig rig;
        QList<DailyProductivityPoint> days = analyticsDays(30, 0);
        days[3].words = 9;
        days[20].words = 9;
        days[27].words = 4;
        rig.client.points.insert(30, days);
        rig.client.points.insert(7, days.mid(23));
        AnalyticsPageModel &m = rig.make();
        m.shown();
        QTRY_COMPARE(m.points().size(), 30);
        QCOMPARE(m.bestIndex(), 3); // the first of equal bests
        QCOMPARE(m.displayedIndex(), 3);
        m.toggleMarkedDay(20);
        QCOMPARE(m.displayedIndex(), 20);
        m.setHoveredIndex(10);
        QCOMPARE(m.highlightedIndex(), 10);
        QCOMPARE(m.displayedSummary(), QStringLiteral("Nothing dictated"));
        m.clickHoveredDay(); // moves the mark
        QCOMPARE(m.markedIndex(), 10);
        m.clickHoveredDay(); // unmarks
        QCOMPARE(m.markedIndex(), -1);
        m.setHoveredIndex(-1);
        QCOMPARE(m.displayedIndex(), 3);
        QCOMPARE(m.displayedDayText(), QStringLiteral("Fri, Dec 4"));
        // A marked day outside the range marks nothing until a range holds it.
        m.toggleMarkedDay(3);
        m.setRange(7);
        QTRY_COMPARE(m.points().size(), 7);
        QCOMPARE(m.markedIndex(), -1);
        QCOMPARE(m.displayedIndex(), 4); // the 7-day best (day 27)
        m.setRange(30);
        QTRY_COMPARE(m.points().size(), 30);
        QCOMPARE(m.markedIndex(), 3);
    }

    void typingTexts_data()
    {
        QTest::addColumn<std::optional<qint64>>("saved");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("explanation");
        QTest::addColumn<QString>("button");
        QTest::newRow("not tested")
            << std::optional<qint64>() << "Estimated at 40 wpm"
            << "How long these words would have taken to type at 40 words a minute. Take the typing test to use your "
               "own speed."
            << "Test your speed";
        QTest::newRow("tested") << std::optional<qint64>(1062) << "You type 1,062 wpm"
                                << "How long these words would have taken to type at your tested speed of 1,062 words "
                                   "a minute."
                                << "Test again";
    }
    void typingTexts()
    {
        QFETCH(std::optional<qint64>, saved);
        QFETCH(QString, caption);
        QFETCH(QString, explanation);
        QFETCH(QString, button);
        AnalyticsPageRig rig;
        std::optional<qint64> stored;
        // The page reads the stored speed through its role.
        AnalyticsPageModel::Services s{rig.client, rig.clock, rig.clock, {}, {}, {}, {}};
        s.testedTypingWPM = [&stored] { return stored; };
        AnalyticsPageModel page(std::move(s));
        page.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        stored = saved;
        page.typingSpeedChanged();
        QCOMPARE(page.typingSpeedCaption(), caption);
        QCOMPARE(page.timeSavedExplanation(), explanation);
        QCOMPARE(page.typingTestButtonText(), button);
        QCOMPARE(rig.client.pointCalls, QList<int>{30}); // the figures reload
        page.toggleTypingTest();
        QCOMPARE(page.typingTestButtonText(), QStringLiteral("Close test"));
    }

    // A dictation reloads only this computer's counters.
    void productivityReloadsLocalOnly_data()
    {
        QTest::addColumn<bool>("local");
        QTest::newRow("this computer") << true;
        QTest::newRow("the service") << false;
    }
    void productivityReloadsLocalOnly()
    {
        QFETCH(bool, local);
        AnalyticsPageRig rig;
        int asked = 0;
        AnalyticsPageModel::Services s{rig.client, rig.clock, rig.clock, {}, {}, {}, {}};
        if (local)
            s.localPoints = [&asked](int days) {
                ++asked;
                return analyticsDays(days, 1);
            };
        AnalyticsPageModel m(std::move(s));
        m.shown();
        QTRY_VERIFY(!m.isLoading());
        const int before = asked + int(rig.client.pointCalls.size());
        m.productivityChanged();
        QTRY_VERIFY(!m.isLoading());
        QCOMPARE(asked + int(rig.client.pointCalls.size()), before + (local ? 1 : 0));
        if (local) {
            QCOMPARE(m.rangeDescription(), QStringLiteral("Last 30 days, this computer"));
            QCOMPARE(rig.client.settingsCalls, 0);
        }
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
