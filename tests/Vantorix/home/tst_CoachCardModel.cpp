// The coach card: a coach that reads (no tips yet) is asked again every 6 s,
// at most ten times, and leaving the card stops it; the errors read as one
// sentence; the subtitle and the rows of where the words went.

#include "FakeHomeClient.h"

#include "home/CoachCardModel.h"
#include "support/OptionalMetaTypes.h"
#include "support/TestRunner.h"

#include "platform/Clock.h"

#include <QTest>

namespace {

CoachResponse reading()
{
    CoachResponse c;
    c.enabled = true;
    c.building = true;
    return c;
}

struct CoachRig {
    ManualClock clock;
    FakeHomeClient client;
    CoachCardModel model{{client, clock, {}, {}}};

    int coachCalls() const { return int(client.calls.count(QStringLiteral("GET /coach"))); }
    bool attempt(int calls)
    {
        clock.advance(CoachCardModel::kPollDelayMs);
        return QTest::qWaitFor([&] { return coachCalls() == calls; }, 2000);
    }
};

} // namespace

class CoachCardModelTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void aReadingCoachIsAskedTenTimesSixSecondsApart()
    {
        CoachRig rig;
        rig.client.coach = reading();
        rig.model.load();
        QVERIFY(QTest::qWaitFor([&] { return rig.model.isPolling(); }, 2000));
        QCOMPARE(rig.model.content(), CoachCardModel::Content::Reading);
        // Nothing before the 6 s are up.
        rig.clock.advance(CoachCardModel::kPollDelayMs - 1);
        QTest::qWait(30);
        QCOMPARE(rig.coachCalls(), 1);
        rig.clock.advance(1);
        QVERIFY(QTest::qWaitFor([&] { return rig.coachCalls() == 2; }, 2000));
        for (int call = 3; call <= 11; ++call) {
            QTest::qWait(10);
            QVERIFY2(rig.attempt(call), qPrintable(QString::number(call)));
        }
        QTest::qWait(30);
        QVERIFY(!rig.model.isPolling());
        rig.clock.advance(60000);
        QTest::qWait(30);
        QCOMPARE(rig.coachCalls(), 11);
        QCOMPARE(rig.model.content(), CoachCardModel::Content::Reading);
    }

    void anAnswerWithTipsEndsThePoll()
    {
        CoachRig rig;
        CoachResponse done = reading();
        done.building = false;
        done.built_at = QStringLiteral("2026-03-04T10:00:00Z");
        done.tips = {CoachTip{QStringLiteral("focus"), QStringLiteral("T"), QStringLiteral("D"), {}, {}, {}, {}, {}}};
        rig.client.coachAnswers = {reading(), done};
        rig.model.load();
        QVERIFY(QTest::qWaitFor([&] { return rig.model.isPolling(); }, 2000));
        QVERIFY(rig.attempt(2));
        QVERIFY(QTest::qWaitFor([&] { return !rig.model.isPolling(); }, 2000));
        QCOMPARE(rig.model.content(), CoachCardModel::Content::Tips);
        rig.clock.advance(60000);
        QTest::qWait(30);
        QCOMPARE(rig.coachCalls(), 2);
    }

    void leavingTheCardStopsThePoll()
    {
        CoachRig rig;
        rig.client.coach = reading();
        rig.model.load();
        QVERIFY(QTest::qWaitFor([&] { return rig.model.isPolling(); }, 2000));
        rig.model.stopPolling();
        rig.clock.advance(60000);
        QTest::qWait(30);
        QCOMPARE(rig.coachCalls(), 1);
    }

    // A coach that has never read the dictations and is not reading them is
    // asked as one that reads; once the asks are over it no longer says it reads.
    void aCoachThatNeverReadSaysSoOnceThePollEnds()
    {
        CoachRig rig;
        rig.client.coach.enabled = true; // no tips, not building, never built
        rig.model.load();
        QVERIFY(QTest::qWaitFor([&] { return rig.model.isPolling(); }, 2000));
        QCOMPARE(rig.model.content(), CoachCardModel::Content::Reading);
        for (int call = 2; call <= 11; ++call) {
            QTest::qWait(10);
            QVERIFY2(rig.attempt(call), qPrintable(QString::number(call)));
        }
        QVERIFY(QTest::qWaitFor([&] { return !rig.model.isPolling(); }, 2000));
        QCOMPARE(rig.model.content(), CoachCardModel::Content::NotRead);
        QVERIFY(!rig.model.statusMessage().contains(QStringLiteral("reading")));
        QVERIFY(
            rig.model.statusMessage().startsWith(QStringLiteral("Your coach hasn\u2019t read your dictations yet.")));
        // A rebuild under way reads again.
        rig.client.coach.building = true;
        rig.model.rebuild();
        QCOMPARE(rig.model.content(), CoachCardModel::Content::Reading);
        QVERIFY(QTest::qWaitFor([&] { return !rig.model.isRebuilding(); }, 2000));
        QCOMPARE(rig.model.content(), CoachCardModel::Content::Reading); // the answer says it is building
    }

    void aCoachWithNotEnoughDictationsIsNotPolled()
    {
        CoachRig rig;
        rig.client.coach.enabled = true;
        rig.client.coach.built_at = QStringLiteral("2026-03-04");
        rig.model.load();
        QVERIFY(QTest::qWaitFor([&] { return rig.model.coach().has_value(); }, 2000));
        QVERIFY(!rig.model.isPolling());
        QCOMPARE(rig.model.content(), CoachCardModel::Content::NotEnough);
    }

    void errorsReadAsOneSentence_data()
    {
        QTest::addColumn<int>("status"); // 0: no sign-in
        QTest::addColumn<QString>("expected");
        QTest::newRow("signed out") << 0 << "Sign in again to see your coach.";
        QTest::newRow("401") << 401 << "Sign in again to see your coach.";
        QTest::newRow("403") << 403 << "Sign in again to see your coach.";
        QTest::newRow("503") << 503 << "The coach isn\u2019t available yet.";
        QTest::newRow("500") << 500 << "Couldn\u2019t load your coach.";
    }
    void errorsReadAsOneSentence()
    {
        QFETCH(int, status);
        QFETCH(QString, expected);
        CoachRig rig;
        rig.client.fail(
            QStringLiteral("GET /coach"),
            std::make_exception_ptr(status ? APIError::httpError(status) : APIError::authenticationRequired()));
        rig.model.load();
        QVERIFY(QTest::qWaitFor([&] { return !rig.model.isLoading(); }, 2000));
        QCOMPARE(rig.model.content(), CoachCardModel::Content::Error);
        QCOMPARE(rig.model.statusMessage(), expected);
    }

    void subtitle_data()
    {
        QTest::addColumn<qint64>("takes");
        QTest::addColumn<std::optional<QString>>("builtAt");
        QTest::addColumn<QString>("expected");
        QTest::newRow("with a build date") << qint64(12) << std::optional<QString>("2026-03-04T10:00:00Z")
                                           << "Your last 7 days \u00B7 12 dictations \u00B7 updated Mar 4";
        QTest::newRow("date only") << qint64(1) << std::optional<QString>("2026-03-04")
                                   << "Your last 7 days \u00B7 1 dictations \u00B7 updated Mar 4";
        QTest::newRow("unreadable date") << qint64(3) << std::optional<QString>("soon")
                                         << "Your last 7 days \u00B7 3 dictations";
        QTest::newRow("no takes") << qint64(0) << std::optional<QString>() << "Tips from your recent dictations";
    }
    void subtitle()
    {
        QFETCH(qint64, takes);
        QFETCH(std::optional<QString>, builtAt);
        QFETCH(QString, expected);
        CoachRig rig;
        rig.client.coach.enabled = true;
        rig.client.coach.built_at = builtAt;
        rig.client.coach.stats = CoachStats{7, takes, 0, 0, {}};
        rig.model.load();
        QVERIFY(QTest::qWaitFor([&] { return rig.model.coach().has_value(); }, 2000));
        QCOMPARE(rig.model.subtitle(), expected);
    }

    void whereTheWordsWent()
    {
        CoachRig rig;
        rig.client.coach.enabled = true;
        rig.client.coach.built_at = QStringLiteral("2026-03-04");
        QList<CoachAppStat> apps;
        for (int i = 0; i < 7; ++i)
            apps << CoachAppStat{QStringLiteral("App %1").arg(i), 1, i < 2 ? 1 : 0};
        rig.client.coach.stats = CoachStats{7, 3, 0, 0, apps};
        rig.model.load();
        QVERIFY(QTest::qWaitFor([&] { return rig.model.coach().has_value(); }, 2000));
        QCOMPARE(rig.model.appRows().size(), 5);
        QCOMPARE(rig.model.appScale(), qint64(1)); // every app at 0 or 1 word
        // Turned off: no rows, no header controls.
        rig.model.setEnabled(false);
        QVERIFY(QTest::qWaitFor([&] { return rig.model.content() == CoachCardModel::Content::Off; }, 2000));
        QVERIFY(rig.model.appRows().isEmpty());
        QVERIFY(!rig.model.showsHeaderControls());
        QCOMPARE(rig.model.subtitle(), QStringLiteral("Off"));
    }

    void tipStyles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("prompt") << "prompt"
                                << "text.bubble.fill";
        QTest::newRow("shortcut") << "shortcut"
                                  << "bolt.fill";
        QTest::newRow("automation") << "automation"
                                    << "gearshape.2.fill";
        QTest::newRow("focus") << "focus"
                               << "scope";
        QTest::newRow("capitals are another kind") << "Prompt"
                                                   << "lightbulb.fill";
    }
    void tipStyles()
    {
        QFETCH(QString, kind);
        QFETCH(QString, symbol);
        QCOMPARE(CoachCardModel::tipStyle(kind).symbol, symbol);
    }
};

VANTORIX_TEST(CoachCardModelTest)
#include "tst_CoachCardModel.moc"
