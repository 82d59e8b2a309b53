// The Home page and its cards: the greeting's first name, the recent card's
// placeholders, first-sentence prompt and kept rows; the tip card's rotation,
// actions, first sentences and empty states; the today card's summary, bars
// and offline line.

#include "FakeHomeClient.h"

#include "home/HomePageModel.h"
#include "home/TipCardModel.h"
#include "home/TodayCardModel.h"
#include "support/OptionalMetaTypes.h"
#include "support/TestRunner.h"

#include "platform/Clock.h"
#include "platform/UserDefaults.h"

#include <QTest>

Q_DECLARE_METATYPE(QList<DailyProductivityPoint>)

namespace {

TranscriptionHistoryItemResponse recentEntry(const QString &id)
{
    TranscriptionHistoryItemResponse r;
    r.id = id;
    r.result = QStringLiteral("dictation ") + id;
    r.created_at = QStringLiteral("2026-03-04T10:00:00Z");
    return r;
}

CoachTip tip(const QString &kind, const QString &title, std::optional<QString> trigger = std::nullopt,
             std::optional<QString> expansion = std::nullopt, std::optional<QString> after = std::nullopt)
{
    CoachTip t;
    t.kind = kind;
    t.title = title;
    t.detail = QStringLiteral("Detail of ") + title + QStringLiteral(". More.");
    t.trigger = trigger;
    t.expansion = expansion;
    t.after = after;
    return t;
}

CoachResponse coachWith(QList<CoachTip> tips, bool enabled = true, bool building = false)
{
    CoachResponse c;
    c.enabled = enabled;
    c.tips = tips;
    c.building = building;
    return c;
}

DailyProductivityPoint day(int offset, qint64 words, double saved = 0)
{
    return {QDateTime(QDate(2026, 3, 4).addDays(offset), QTime(0, 0), Qt::UTC), words, saved};
}

} // namespace

class HomeCardsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void greeting_data()
    {
        QTest::addColumn<std::optional<QString>>("email");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two words") << std::optional<QString>("ann.lee@example.com") << "Hi, Ann";
        QTest::newRow("capitals and underscore") << std::optional<QString>("JOHN_SMITH@example.com") << "Hi, John";
        QTest::newRow("hyphen") << std::optional<QString>("mary-jo@example.com") << "Hi, Mary";
        QTest::newRow("separators only") << std::optional<QString>("._-@example.com") << "Welcome back";
        QTest::newRow("empty") << std::optional<QString>("") << "Welcome back";
        QTest::newRow("absent") << std::optional<QString>() << "Welcome back";
        QTest::newRow("no at sign") << std::optional<QString>("sam") << "Hi, Sam";
    }
    void greeting()
    {
        QFETCH(std::optional<QString>, email);
        QFETCH(QString, expected);
        QCOMPARE(HomePageModel::greeting(email), expected);
    }

    void recentCardStates()
    {
        ManualClock clock;
        FakeHomeClient client;
        client.history.transcriptions = {recentEntry("1"), recentEntry("2"), recentEntry("3"), recentEntry("4"),
                                         recentEntry("5")};
        int shellRefreshes = 0;
        HomePageModel model({client, clock, {}, [&] { ++shellRefreshes; }}, std::nullopt);
        QCOMPARE(model.recentState(), HomePageModel::Recent::Placeholder);
        QCOMPARE(HomePageModel::placeholderWidths(), (QList<int>{320, 240, 280}));
        model.loadRecent();
        QVERIFY(QTest::qWaitFor([&] { return model.recentLoaded(); }, 2000));
        QCOMPARE(client.calls, QStringList{QStringLiteral("GET /history?limit=4&offset=0")});
        QCOMPARE(model.recent().size(), 4);
        // A failed refresh keeps the rows; the token moves first, then the shell refreshes.
        client.failWithStatus(QStringLiteral("GET /history?limit=4&offset=0"), 500);
        model.refresh();
        QCOMPARE(model.reloadToken(), 1);
        QCOMPARE(shellRefreshes, 1);
        QVERIFY(QTest::qWaitFor([&] { return client.calls.size() == 2; }, 2000));
        QTest::qWait(30);
        QCOMPARE(model.recentState(), HomePageModel::Recent::Rows);
        QCOMPARE(model.recent().size(), 4);
    }

    void aFailedFirstLoadAsksForTheFirstSentence()
    {
        ManualClock clock;
        FakeHomeClient client;
        client.failWithStatus(QStringLiteral("GET /history?limit=4&offset=0"), 503);
        HomePageModel model({client, clock, {}, {}}, std::nullopt);
        model.loadRecent();
        QVERIFY(QTest::qWaitFor([&] { return model.recentLoaded(); }, 2000));
        QCOMPARE(model.recentState(), HomePageModel::Recent::Empty);
    }

    void pasteWithoutAPasteCopiesSilently()
    {
        ManualClock clock;
        FakeHomeClient client;
        QStringList copied, toasts;
        HomePageActions actions;
        actions.copy = [&](const QString &t) { copied << t; };
        HomePageModel model({client, clock, actions, {}}, std::nullopt);
        TranscriptionHistoryItem item;
        item.text = QStringLiteral("hello");
        model.paste(item);
        QCOMPARE(copied, QStringList{QStringLiteral("hello")});
        QVERIFY(toasts.isEmpty());
    }

    void tipRotationAndReloads()
    {
        FakeHomeClient client;
        client.coach = coachWith({tip("focus", "A"), tip("focus", "B"), tip("focus", "C")});
        TipCardModel model({client, {}, {}});
        QCOMPARE(model.emptyState().title, QStringLiteral("Reading your week"));
        model.load();
        QVERIFY(QTest::qWaitFor([&] { return model.hasLoaded(); }, 2000));
        model.next();
        model.next();
        QCOMPARE(model.index(), 2);
        // Three tips again: the position stays.
        model.load();
        QVERIFY(QTest::qWaitFor([&] { return client.calls.size() == 2; }, 2000));
        QTest::qWait(30);
        QCOMPARE(model.index(), 2);
        // Two tips: back to the first.
        client.coach = coachWith({tip("focus", "A"), tip("focus", "B")});
        model.load();
        QVERIFY(QTest::qWaitFor([&] { return model.index() == 0; }, 2000));
        QVERIFY(model.hasNext());
        // One tip: no "Next".
        client.coach = coachWith({tip("focus", "A")});
        model.load();
        QVERIFY(QTest::qWaitFor([&] { return !model.hasNext(); }, 2000));
        // A failed reload keeps the tip.
        client.failWithStatus(QStringLiteral("GET /coach"), 500);
        model.load();
        QTest::qWait(50);
        QCOMPARE(model.currentTip()->title, QStringLiteral("A"));
    }

    void tipsOfACoachThatIsOffStillShow()
    {
        FakeHomeClient client;
        client.coach = coachWith({tip("focus", "Kept")}, false);
        TipCardModel model({client, {}, {}});
        model.load();
        QVERIFY(QTest::qWaitFor([&] { return model.hasLoaded(); }, 2000));
        QCOMPARE(model.currentTip()->title, QStringLiteral("Kept"));
    }

    void emptyStates_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("building");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("button");
        QTest::newRow("first load fails") << true << true << false << "No tip yet"
                                          << "";
        QTest::newRow("off") << false << false << false << "Tips are off"
                             << "Turn on tips";
        QTest::newRow("building") << false << true << true << "Reading your week\u2026"
                                  << "";
        QTest::newRow("no tips") << false << true << false << "No tip yet"
                                 << "";
    }
    void emptyStates()
    {
        QFETCH(bool, fails);
        QFETCH(bool, enabled);
        QFETCH(bool, building);
        QFETCH(QString, title);
        QFETCH(QString, button);
        FakeHomeClient client;
        client.coach = coachWith({}, enabled, building);
        if (fails)
            client.failWithStatus(QStringLiteral("GET /coach"), 503);
        TipCardModel model({client, {}, {}});
        model.load();
        QVERIFY(QTest::qWaitFor([&] { return model.hasLoaded(); }, 2000));
        QCOMPARE(model.emptyState().title, title);
        QCOMPARE(model.emptyState().button, button);
    }

    void tipActions()
    {
        FakeHomeClient client;
        QList<QStringList> shortcuts;
        QStringList copied;
        client.coach = coachWith({tip("shortcut", "S", QStringLiteral("my address"), QStringLiteral("1 Main St")),
                                  tip("prompt", "P", {}, {}, QStringLiteral("Better prompt")), tip("prompt", "Q"),
                                  tip("shortcut", "T", QStringLiteral("only trigger"))});
        TipCardModel model({client,
                            [&](const QString &t, const QString &e) {
                                shortcuts << QStringList{t, e};
                            },
                            [&](const QString &t) { copied << t; }});
        model.load();
        QVERIFY(QTest::qWaitFor([&] { return model.hasLoaded(); }, 2000));
        QCOMPARE(model.body(), QStringLiteral("Say \u201Cmy address\u201D to write \u201C1 Main St\u201D"));
        QCOMPARE(model.actionTitle(), QStringLiteral("Add shortcut"));
        model.performAction();
        QCOMPARE(shortcuts, (QList<QStringList>{{QStringLiteral("my address"), QStringLiteral("1 Main St")}}));
        QCOMPARE(model.actionTitle(), QStringLiteral("Added"));
        QVERIFY(!model.actionEnabled());
        model.next();
        QCOMPARE(model.actionTitle(), QStringLiteral("Copy prompt"));
        model.performAction();
        QCOMPARE(copied, QStringList{QStringLiteral("Better prompt")});
        QCOMPARE(model.actionTitle(), QStringLiteral("Copied"));
        QVERIFY(model.actionEnabled());
        model.next();
        QCOMPARE(model.action(), TipCardModel::Action::None); // a prompt without "after"
        model.next();
        QCOMPARE(model.action(), TipCardModel::Action::None); // a shortcut without expansion
        QCOMPARE(model.body(), QStringLiteral("Detail of T."));
        model.next();
        QCOMPARE(model.actionTitle(), QStringLiteral("Added")); // still done after the round
        // A tip that differs in any field is not done.
        CoachTip changed = *model.currentTip();
        changed.detail = QStringLiteral("New detail.");
        QVERIFY(!model.isDone(changed));
    }

    void firstSentence_data()
    {
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("expected");
        QTest::newRow("number inside") << "Save 3.5 hours a week. Then rest."
                                       << "Save 3.5 hours a week.";
        QTest::newRow("no stop") << "  just this  "
                                 << "just this";
        QTest::newRow("exclamation at the end") << "Try it now!"
                                                << "Try it now!";
        QTest::newRow("semicolon") << "First; second."
                                   << "First;";
        QTest::newRow("question") << "Why not?\nBecause."
                                  << "Why not?";
    }
    void firstSentence()
    {
        QFETCH(QString, detail);
        QFETCH(QString, expected);
        QCOMPARE(TipCardModel::firstSentence(detail), expected);
    }

    void todaySummaryAndBars_data()
    {
        QTest::addColumn<QList<DailyProductivityPoint>>("points");
        QTest::addColumn<std::optional<qint64>>("takes");
        QTest::addColumn<bool>("takesFail");
        QTest::addColumn<QString>("summary");
        QTest::newRow("singulars") << QList<DailyProductivityPoint>{day(0, 1)} << std::optional<qint64>(1) << false
                                   << "1 word \u00B7 1 dictation";
        QTest::newRow("grouping") << QList<DailyProductivityPoint>{day(-1, 5), day(0, 1234)} << std::optional<qint64>(3)
                                  << false << "1,234 words \u00B7 3 dictations";
        QTest::newRow("takes fail") << QList<DailyProductivityPoint>{day(0, 7)} << std::optional<qint64>(3) << true
                                    << "7 words";
        QTest::newRow("empty week") << QList<DailyProductivityPoint>{} << std::optional<qint64>() << false << "0 words";
    }
    void todaySummaryAndBars()
    {
        QFETCH(QList<DailyProductivityPoint>, points);
        QFETCH(std::optional<qint64>, takes);
        QFETCH(bool, takesFail);
        QFETCH(QString, summary);
        ManualClock clock;
        UserDefaults defaults;
        FakeHomeClient client;
        client.points = points;
        client.takes = takes;
        if (takesFail)
            client.failWithStatus(QStringLiteral("GET /takes?days=1"), 500);
        TodayCardModel model({client, defaults, clock, nullptr, {}});
        model.load();
        QVERIFY(QTest::qWaitFor([&] { return model.hasLoaded(); }, 2000));
        QCOMPARE(model.summaryLine(), summary);
        QVERIFY(!model.loadFailed());
        QCOMPARE(client.calls.mid(0, 2),
                 (QStringList{QStringLiteral("GET /daily?days=7"), QStringLiteral("GET /takes?days=1")}));
    }

    void anAllZeroWeekHasStubs()
    {
        ManualClock clock;
        UserDefaults defaults;
        FakeHomeClient client;
        TodayCardModel model({client, defaults, clock, nullptr, {}});
        for (int i = -6; i <= 0; ++i)
            client.points << day(i, 0);
        model.load();
        QVERIFY(QTest::qWaitFor([&] { return model.hasLoaded(); }, 2000));
        QCOMPARE(model.scale(), qint64(1));
        for (const DailyProductivityPoint &p : model.days())
            QCOMPARE(model.barHeight(p), TodayCardModel::kMinBarHeight);
        client.points.last().words = 40;
        client.points.first().words = 10;
        model.load();
        QVERIFY(QTest::qWaitFor([&] { return model.days().last().words == 40; }, 2000));
        QCOMPARE(model.barHeight(model.days().last()), TodayCardModel::kBarHeight);
        QCOMPARE(model.barHeight(model.days().first()), TodayCardModel::kBarHeight / 4);
    }

    void aFailedLoadWithNothingShownReadsOffline()
    {
        ManualClock clock;
        UserDefaults defaults;
        FakeHomeClient client;
        client.failWithStatus(QStringLiteral("GET /daily?days=7"), 500);
        TodayCardModel model({client, defaults, clock, nullptr, {}});
        model.load();
        QVERIFY(QTest::qWaitFor([&] { return model.hasLoaded(); }, 2000));
        QVERIFY(model.loadFailed());
        QCOMPARE(model.summaryLine(), QStringLiteral("Offline, nothing to show yet"));
        // With numbers shown, a failure keeps them.
        client.failing.clear();
        client.points = {day(0, 12)};
        model.load();
        QVERIFY(QTest::qWaitFor([&] { return !model.loadFailed(); }, 2000));
        client.failWithStatus(QStringLiteral("GET /daily?days=7"), 500);
        model.load();
        QVERIFY(QTest::qWaitFor([&] { return model.loadFailed(); }, 2000));
        QCOMPARE(model.summaryLine(), QStringLiteral("12 words"));
    }

    void hoverMovesStraightToTheNeighbour()
    {
        ManualClock clock;
        UserDefaults defaults;
        FakeHomeClient client;
        TodayCardModel model({client, defaults, clock, nullptr, {}});
        const QDate mon(2026, 3, 2), tue(2026, 3, 3);
        model.hoverEntered(mon);
        model.hoverEntered(tue); // the neighbour's enter first
        model.hoverLeft(mon);
        QCOMPARE(model.hoveredDay(), std::optional<QDate>(tue));
    }
};

VANTORIX_TEST(HomeCardsTest)
#include "tst_HomeCards.moc"
