// The meetings store against the stand-in: what each action sends and
// changes, its busy key and notice, the list's merging, and the two loops on
// a hand-driven clock.
#include "StoreRig.h"

#include "support/TestRunner.h"

#include <QRegularExpression>

using namespace meetingstest;

class MeetingsStoreTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void signedOutRefreshesSendNothing()
    {
        StoreRig rig;
        QVERIFY(rig.f.started);
        rig.run(rig.store->refreshUpcoming());
        rig.run(rig.store->refreshMeetings());
        rig.run(rig.store->refreshSettings());
        QCOMPARE(rig.f.state().requests().size(), 0);
        QVERIFY(!rig.store->hasLoadedMeetings());
        QVERIFY(!rig.store->loadProblem());
    }

    void actionFailuresBecomeOneNotice_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("status"); // 0: the connection is dropped
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("upgrade");
        QTest::newRow("signed out") << false << 0 << QByteArray() << MeetingsStore::kSignInText << "";
        QTest::newRow("no answer") << true << 0 << QByteArray() << MeetingsStore::kUnreachableText << "";
        QTest::newRow("the service's own words")
            << true << 402
            << QByteArray(
                   R"({"detail":{"message":"Upgrade to send the notetaker.","upgrade_url":"https:\/\/vantorix.app\/up"}})")
            << "Upgrade to send the notetaker."
            << "https://vantorix.app/up";
    }
    void actionFailuresBecomeOneNotice()
    {
        QFETCH(bool, signedIn);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        QFETCH(QString, upgrade);
        StoreRig rig;
        QVERIFY(rig.f.started);
        if (signedIn)
            rig.signIn();
        devservice::FailureRule rule;
        rule.method = "POST";
        rule.path = "/vantorix/meetings";
        rule.action = status == 0 ? devservice::FailureAction::Drop : devservice::FailureAction::Respond;
        rule.status = status;
        rule.body = body;
        // The network layer sends a request again once when its connection
        // closes unanswered: drop both.
        rule.times = status == 0 ? 2 : 1;
        if (signedIn)
            rig.f.state().addFailure(rule);
        const auto sent = rig.run(rig.store->sendNotetaker("https://zoom.us/j/1"));
        QCOMPARE(sent.value, std::optional<bool>(false));
        QVERIFY(rig.store->notice());
        QCOMPARE(rig.store->notice()->message, message);
        QCOMPARE(rig.store->notice()->upgradeURL.value_or(QUrl()).toString(), upgrade);
        QVERIFY(rig.store->busy().isEmpty());
        QVERIFY(rig.store->meetings().isEmpty());

        // The next action clears it as it starts.
        rig.signIn();
        const auto again = rig.run(rig.store->sendNotetaker("https://zoom.us/j/2"));
        QCOMPARE(again.value, std::optional<bool>(true));
        QVERIFY(!rig.store->notice());
    }

    void twoLinkSendsMakeOneRequest()
    {
        StoreRig rig;
        QVERIFY(rig.f.started);
        rig.signIn();
        devservice::FailureRule slow;
        slow.method = "POST";
        slow.path = "/vantorix/meetings";
        slow.action = devservice::FailureAction::Delay;
        slow.delayMs = 300;
        rig.f.state().addFailure(slow);
        std::optional<bool> first;
        auto runningBody = [&]() -> QCoro::Task<void> {
            first = co_await rig.store->sendNotetaker("https://zoom.us/j/1");
        };
        auto running = runningBody();
        QVERIFY(rig.store->isBusy(MeetingsStore::kLinkKey));
        // Another link while the first runs: the key is "link", not the link.
        const auto second = rig.run(rig.store->sendNotetaker("https://zoom.us/j/2"));
        QCOMPARE(second.value, std::optional<bool>(false));
        QTRY_VERIFY(first.has_value());
        QCOMPARE(*first, true);
        QCOMPARE(rig.requests("POST", "/vantorix/meetings"), 1);
        QCOMPARE(rig.store->meetings().size(), 1);
        QCOMPARE(rig.store->meetings().first().meeting_url, QStringLiteral("https://zoom.us/j/1"));
    }

    void aStopDuringADeleteSendsNothing()
    {
        StoreRig rig;
        QVERIFY(rig.f.started);
        rig.signIn();
        rig.served().meetings = {meetingJson("m1", "scheduled")};
        rig.run(rig.store->refreshMeetings());
        const VantorixMeeting meeting = rig.store->meetings().first();
        devservice::FailureRule slow;
        slow.method = "DELETE";
        slow.path = "/vantorix/meetings/m1";
        slow.action = devservice::FailureAction::Delay;
        slow.delayMs = 300;
        rig.f.state().addFailure(slow);
        std::optional<bool> removed;
        auto deletingBody = [&]() -> QCoro::Task<void> { removed = co_await rig.store->remove(meeting); };
        auto deleting = deletingBody();
        rig.run(rig.store->stop(meeting));
        QTRY_VERIFY(removed.has_value());
        QVERIFY(*removed);
        QCOMPARE(rig.requests("POST", "/vantorix/meetings/m1/stop"), 0);
        QVERIFY(rig.store->meetings().isEmpty());
        // The calendar list was refreshed before the delete returned.
        QCOMPARE(rig.requests("GET", "/vantorix/meetings/upcoming"), 1);
    }

    void aListAskedBeforeADeleteDoesNotBringItBack()
    {
        StoreRig rig;
        QVERIFY(rig.f.started);
        rig.signIn();
        rig.served().meetings = {meetingJson("m1", "done"), meetingJson("m2", "done")};
        rig.run(rig.store->refreshMeetings());
        QCOMPARE(rig.store->meetings().size(), 2);
        // A list leaves with both meetings and lands after the delete.
        devservice::FailureRule slow;
        slow.method = "GET";
        slow.path = "/vantorix/meetings";
        slow.action = devservice::FailureAction::Delay;
        slow.delayMs = 400;
        rig.f.state().addFailure(slow);
        bool listed = false;
        auto listingBody = [&]() -> QCoro::Task<void> {
            co_await rig.store->refreshMeetings();
            listed = true;
        };
        auto listing = listingBody();
        QTRY_COMPARE(rig.requests("GET", "/vantorix/meetings"), 2);
        const auto removed = rig.run(rig.store->remove(rig.store->meetings().first()));
        QCOMPARE(removed.value, std::optional<bool>(true));
        QTRY_VERIFY(listed);
        QCOMPARE(rig.store->meetings().size(), 1);
        QCOMPARE(rig.store->meetings().first().id, QStringLiteral("m2"));
    }

    void upsertReplacesInPlaceOrPutsInFront()
    {
        StoreRig rig;
        QVERIFY(rig.f.started);
        rig.signIn();
        rig.served().meetings = {meetingJson("a", "done"), meetingJson("b", "scheduled"), meetingJson("c", "done")};
        rig.run(rig.store->refreshMeetings());
        VantorixMeeting b = rig.store->meetings().at(1);
        b.status = "joining";
        rig.store->upsert(b);
        QCOMPARE(rig.store->meetings().size(), 3);
        QCOMPARE(rig.store->meetings().at(1).status, QStringLiteral("joining"));
        VantorixMeeting d = b;
        d.id = "d";
        rig.store->upsert(d);
        rig.store->upsert(d);
        QCOMPARE(rig.store->meetings().size(), 4);
        QCOMPARE(rig.store->meetings().first().id, QStringLiteral("d"));
    }

    void theFirstListsFailureIsShownUntilOneLoads()
    {
        StoreRig rig;
        QVERIFY(rig.f.started);
        rig.signIn();
        rig.served().refusal = "not_offered";
        rig.run(rig.store->refreshMeetings());
        QCOMPARE(rig.store->loadProblem(),
                 std::optional<QString>(QStringLiteral("Meetings aren\u2019t available yet. Try again later.")));
        rig.served().refusal.clear();
        rig.served().meetings = {meetingJson("m1", "done")};
        rig.run(rig.store->refreshMeetings());
        QVERIFY(rig.store->hasLoadedMeetings());
        QVERIFY(!rig.store->loadProblem());
        // A later failure leaves the list and shows nothing.
        rig.served().refusal = "not_offered";
        rig.run(rig.store->refreshMeetings());
        QVERIFY(!rig.store->loadProblem());
        QCOMPARE(rig.store->meetings().size(), 1);
    }

    void aRefreshAskedDuringAnotherWaitsForAFreshOne()
    {
        StoreRig rig;
        QVERIFY(rig.f.started);
        rig.signIn();
        devservice::FailureRule slow;
        slow.method = "GET";
        slow.path = "/vantorix/meetings/upcoming";
        slow.action = devservice::FailureAction::Delay;
        slow.delayMs = 300;
        rig.f.state().addFailure(slow);
        bool firstDone = false;
        auto firstBody = [&]() -> QCoro::Task<void> {
            co_await rig.store->refreshUpcoming();
            firstDone = true;
        };
        auto first = firstBody();
        QVERIFY(rig.store->isLoadingUpcoming());
        // An event arrives at the service while the first answer is on its way.
        rig.served().events = {QJsonObject{{"calendar_provider", "google"},
                                           {"event_id", "e1"},
                                           {"title", "Plan"},
                                           {"starts_at", "2026-01-05T10:00:00Z"},
                                           {"meeting_url", "https://meet.google.com/a"},
                                           {"platform", "google_meet"},
                                           {"platform_name", "Google Meet"},
                                           {"attendees", QJsonArray()}}};
        rig.run(rig.store->refreshUpcoming());
        QCOMPARE(rig.store->upcoming().size(), 1);
        QCOMPARE(rig.requests("GET", "/vantorix/meetings/upcoming"), 2);
        QVERIFY(firstDone);
        QVERIFY(!rig.store->isLoadingUpcoming());
    }

    void theCalendarLoopRunsOnceAtItsPace_data()
    {
        QTest::addColumn<bool>("autoJoin");
        QTest::addColumn<qint64>("pauseMs");
        QTest::newRow("auto-join on") << true << MeetingsStore::kAutoJoinRefreshMs;
        QTest::newRow("auto-join off") << false << MeetingsStore::kCalendarRefreshMs;
    }
    void theCalendarLoopRunsOnceAtItsPace()
    {
        QFETCH(bool, autoJoin);
        QFETCH(qint64, pauseMs);
        StoreRig rig;
        QVERIFY(rig.f.started);
        rig.signIn();
        rig.served().settings = QJsonObject{
            {"quality", "selected"},
            {"model", QJsonObject{{"model", "m"}, {"reason", "r"}}},
            {"auto_join", autoJoin},
            {"bot_name", "Ada"},
            {"automations", QJsonObject{{"summary", true}, {"next_steps", true}, {"auto_send", "off"}}}};
        rig.store->startBackgroundRefresh();
        rig.store->startBackgroundRefresh();
        QTRY_COMPARE(rig.requests("GET", "/vantorix/meetings/upcoming"), 1);
        QTRY_COMPARE(rig.clock.pendingTimers(), 1);
        QCOMPARE(rig.store->autoJoin(), autoJoin);
        rig.clock.advance(pauseMs - 1);
        QTest::qWait(50);
        QCOMPARE(rig.requests("GET", "/vantorix/meetings/upcoming"), 1);
        rig.clock.advance(1);
        QTRY_COMPARE(rig.requests("GET", "/vantorix/meetings/upcoming"), 2);
        // Only the calendar list: never the meetings or the settings.
        QCOMPARE(rig.requests("GET", "/vantorix/meetings"), 0);
        QCOMPARE(rig.requests("GET", "/vantorix/meetings/settings"), 0);
    }

    void pollingFollowsTheMeetingsStates_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<qint64>("pauseMs");
        QTest::newRow("processing") << "processing" << MeetingsStore::kBusyPollMs;
        QTest::newRow("joining") << "joining" << MeetingsStore::kBusyPollMs;
        QTest::newRow("scheduled") << "scheduled" << MeetingsStore::kQuietPollMs;
        QTest::newRow("done") << "done" << MeetingsStore::kQuietPollMs;
        QTest::newRow("Processing, capitalised") << "Processing" << MeetingsStore::kQuietPollMs;
    }
    void pollingFollowsTheMeetingsStates()
    {
        QFETCH(QString, status);
        QFETCH(qint64, pauseMs);
        StoreRig rig;
        QVERIFY(rig.f.started);
        rig.signIn();
        rig.served().meetings = {meetingJson("m1", status)};
        rig.store->startPolling();
        QTRY_COMPARE(rig.clock.pendingTimers(), 1);
        QCOMPARE(rig.store->pollPause(), pauseMs);
        rig.clock.advance(pauseMs);
        QTRY_COMPARE(rig.requests("GET", "/vantorix/meetings"), 2);
        QTRY_COMPARE(rig.clock.pendingTimers(), 1);
        // Hidden page: no more polls.
        rig.store->stopPolling();
        QCOMPARE(rig.clock.pendingTimers(), 0);
        rig.clock.advance(MeetingsStore::kQuietPollMs * 3);
        QTest::qWait(50);
        QCOMPARE(rig.requests("GET", "/vantorix/meetings"), 2);
    }

    void aSettingsWriteSendsItsBodyThenReadsAgain()
    {
        StoreRig rig;
        QVERIFY(rig.f.started);
        rig.signIn();
        rig.model = QStringLiteral("m+1");
        rig.run(rig.store->refreshSettings());
        QVERIFY(rig.store->settings());
        rig.run(rig.store->updateSettings(QJsonObject{{"auto_join", true}}));
        QCOMPARE(rig.f.lastBody("PUT", "/vantorix/meetings/settings"), QJsonObject({{"auto_join", true}}));
        QCOMPARE(rig.store->settings()->auto_join, true);
        QCOMPARE(rig.requests("GET", "/vantorix/meetings/settings"), 2);
        QCOMPARE(rig.f.state().requestsTo("GET", "/vantorix/meetings/settings").last().path,
                 QStringLiteral("/vantorix/meetings/settings?model=m%2B1"));
        // A refused write leaves its notice and the service's settings shown.
        rig.served().refusal = "payment";
        rig.served().refusalDetail = QJsonObject{{"message", "Upgrade to change this."}};
        rig.run(rig.store->updateSettings(QJsonObject{{"auto_join", false}}));
        QCOMPARE(rig.store->notice()->message, QStringLiteral("Upgrade to change this."));
        QCOMPARE(rig.store->settings()->auto_join, true);
    }

    // The service answers far more than was asked for: the store keeps the
    // first 50, as it asked.
    void aListLongerThanAskedKeepsWhatWasAsked()
    {
        StoreRig rig;
        QVERIFY(rig.f.started);
        rig.signIn();
        rig.f.state().addFailure(hugeListAnswer(10000));
        rig.run(rig.store->refreshMeetings());
        QCOMPARE(rig.requests("GET", "/vantorix/meetings"), 1);
        QCOMPARE(rig.f.state().requestsTo("GET", "/vantorix/meetings").last().path,
                 QStringLiteral("/vantorix/meetings?limit=50"));
        QCOMPARE(rig.store->meetings().size(), MeetingsStore::kListLimit);
        QCOMPARE(rig.store->meetings().first().id, QStringLiteral("m0"));
        QCOMPARE(rig.store->meetings().last().id, QStringLiteral("m49"));
    }

    // A record that does not decode is left out and named in the log; the
    // others show. An answer that is no list at all is "could not be read",
    // never the connection sentence.
    void recordsThatDoNotDecodeAreLeftOut()
    {
        StoreRig rig;
        QVERIFY(rig.f.started);
        rig.signIn();
        QJsonObject numericId = meetingJson("x", "done");
        numericId.insert("id", 5);
        QJsonObject stepWithoutTask = meetingJson("y", "done");
        stepWithoutTask.insert("next_steps", QJsonArray{QJsonObject{{"owner", "Ann"}}});
        rig.served().meetings = {meetingJson("m1", "done"), numericId, stepWithoutTask, QJsonObject(),
                                 meetingJson("m2", "recording")};
        QTest::ignoreMessage(
            QtWarningMsg,
            QRegularExpression(QStringLiteral("\\[APIService\\] meetings: left out 3 record\\(s\\) "
                                              "that could not be read: meetings\\[1\\]: Expected a string at id; "
                                              "meetings\\[2\\]: Missing key \"task\"; meetings\\[3\\]")));
        rig.run(rig.store->refreshMeetings());
        QVERIFY(!rig.store->loadProblem());
        QCOMPARE(rig.store->meetings().size(), 2);
        QCOMPARE(rig.store->meetings().at(0).id, QStringLiteral("m1"));
        QCOMPARE(rig.store->meetings().at(1).id, QStringLiteral("m2"));
    }

    void anAnswerThatIsNoListCouldNotBeRead_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("not json") << QByteArray("<html>busy</html>");
        QTest::newRow("no meetings") << QByteArray(R"({"success":true})");
        QTest::newRow("meetings not a list") << QByteArray(R"({"success":true,"meetings":5})");
        QTest::newRow("a list, no object") << QByteArray(R"([])");
    }
    void anAnswerThatIsNoListCouldNotBeRead()
    {
        QFETCH(QByteArray, body);
        StoreRig rig;
        QVERIFY(rig.f.started);
        rig.signIn();
        devservice::FailureRule odd;
        odd.method = "GET";
        odd.path = "/vantorix/meetings";
        odd.status = 200;
        odd.body = body;
        rig.f.state().addFailure(odd);
        rig.run(rig.store->refreshMeetings());
        QCOMPARE(rig.store->loadProblem(),
                 std::optional<QString>(QStringLiteral("The server's answer could not be read.")));
    }
};

VANTORIX_TEST(MeetingsStoreTest)
#include "tst_MeetingsStore.moc"
