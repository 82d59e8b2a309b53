// The meetings family against the stand-in: refusals as the user reads
// them, the one repeat after a 401, the bodies and queries sent, identifiers
// as one path segment, and the stand-in's own meetings.
#include "ApiFixture.h"

#include "api/APIError.h"
#include "api/MeetingsAPIError.h"
#include "support/TestRunner.h"

using namespace apitest;

namespace {

const QString kNotOffered = QStringLiteral("Meetings aren\u2019t available yet. Try again later.");

// Runs one of the calls the table names.
Outcome<QByteArray> callNamed(APIService &api, const QString &call)
{
    if (call == QLatin1String("list"))
        return run(api.meetingsRequest(QStringLiteral("?limit=50"), QStringLiteral("GET")));
    if (call == QLatin1String("stop"))
        return run(api.meetingsRequest(QStringLiteral("/x/stop"), QStringLiteral("POST"), QJsonObject()));
    return run(api.meetingsRequest(QStringLiteral("/settings"), QStringLiteral("GET")));
}

QString pathOf(const QString &call)
{
    if (call == QLatin1String("list"))
        return QStringLiteral("/vantorix/meetings");
    if (call == QLatin1String("stop"))
        return QStringLiteral("/vantorix/meetings/x/stop");
    return QStringLiteral("/vantorix/meetings/settings");
}

QString methodOf(const QString &call)
{
    return call == QLatin1String("stop") ? QStringLiteral("POST") : QStringLiteral("GET");
}

} // namespace

class MeetingsAPITest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void refusalsReadAsTheUserSeesThem_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("upgrade");

        QTest::newRow("404 on the list: not offered")
            << "list" << 404 << QByteArray(R"({"error":"Not found"})") << kNotOffered << "";
        QTest::newRow("404 on the settings: not offered")
            << "settings" << 404 << QByteArray(R"({"error":"Not found"})") << kNotOffered << "";
        QTest::newRow("404 on a stop: the service's text")
            << "stop" << 404 << QByteArray(R"({"error":"Not found"})") << "Not found"
            << "";
        QTest::newRow("404 with another error")
            << "list" << 404 << QByteArray(R"({"error":"Gone fishing"})") << "Gone fishing"
            << "";
        QTest::newRow("502 whatever it holds")
            << "stop" << 502 << QByteArray(R"({"detail":{"message":"busy"}})") << kNotOffered << "";
        QTest::newRow("detail.message beats error")
            << "stop" << 409 << QByteArray(R"({"error":"top","detail":{"message":"inner"}})") << "inner"
            << "";
        QTest::newRow("detail as text: the error")
            << "stop" << 400 << QByteArray(R"({"error":"top","detail":"text"})") << "top"
            << "";
        QTest::newRow("top-level message is not read")
            << "stop" << 400 << QByteArray(R"({"message":"no"})") << "Something went wrong (400)."
            << "";
        QTest::newRow("402 with an upgrade page")
            << "list" << 402
            << QByteArray(
                   R"({"detail":{"message":"Upgrade to record more.","upgrade_url":"https:\/\/vantorix.app\/up"}})")
            << "Upgrade to record more."
            << "https://vantorix.app/up";
        QTest::newRow("402 with a bad upgrade page")
            << "list" << 402 << QByteArray(R"({"detail":{"message":"Upgrade.","upgrade_url":"not a url"}})")
            << "Upgrade."
            << "";
        QTest::newRow("402 with a page that is no web page")
            << "list" << 402
            << QByteArray(R"({"detail":{"message":"Upgrade.","upgrade_url":"file:\/\/\/etc\/passwd"}})") << "Upgrade."
            << "";
        QTest::newRow("empty 500") << "list" << 500 << QByteArray() << "Something went wrong (500)."
                                   << "";
        QTest::newRow("500 not JSON") << "list" << 500 << QByteArray("<html>") << "Something went wrong (500)."
                                      << "";
    }
    void refusalsReadAsTheUserSeesThem()
    {
        QFETCH(QString, call);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        QFETCH(QString, upgrade);
        Fixture f;
        QVERIFY(f.started);
        f.signIn();
        f.answer(methodOf(call), pathOf(call), status, body);
        const auto out = callNamed(*f.api, call);
        const auto error = errorAs<MeetingsAPIError>(out);
        QVERIFY2(error, qPrintable(describeError(out.error)));
        QCOMPARE(error->status(), status);
        QCOMPARE(error->message(), message);
        QCOMPARE(error->upgradeURL().value_or(QUrl()).toString(), upgrade);
    }

    void a401IsRepeatedOnceAfterAReconnection_data()
    {
        QTest::addColumn<int>("refusals"); // 401s in a row
        QTest::addColumn<bool>("renewalFails");
        QTest::addColumn<int>("requests");
        QTest::addColumn<int>("status"); // 0: success
        QTest::newRow("repeat succeeds") << 1 << false << 2 << 0;
        QTest::newRow("repeat refused: no third") << 2 << false << 2 << 401;
        QTest::newRow("reconnection fails: no repeat") << 1 << true << 1 << 401;
    }
    void a401IsRepeatedOnceAfterAReconnection()
    {
        QFETCH(int, refusals);
        QFETCH(bool, renewalFails);
        QFETCH(int, requests);
        QFETCH(int, status);
        Fixture f;
        QVERIFY(f.started);
        f.signIn();
        f.answer("GET", "/vantorix/meetings", 401, R"({"error":"Unauthorized"})", {}, refusals);
        if (renewalFails)
            f.state().failRenewals(-1);
        const auto out = run(f.api->listMeetings(50));
        QCOMPARE(f.count("GET", "/vantorix/meetings"), requests);
        QCOMPARE(f.count("POST", "/vantorix/connect-device"), 1);
        if (status == 0) {
            QVERIFY2(!out.error, qPrintable(describeError(out.error)));
            return;
        }
        const auto error = errorAs<MeetingsAPIError>(out);
        QVERIFY(error);
        QCOMPARE(error->status(), status);
        // A failed reconnection does not end the session here.
        QVERIFY(f.settings().boolValue("is_connected_to_webapp"));
    }

    void a403AsksForNoReconnection()
    {
        Fixture f;
        QVERIFY(f.started);
        f.signIn();
        f.answer("GET", "/vantorix/meetings", 403, R"({"error":"Forbidden"})");
        const auto error = errorAs<MeetingsAPIError>(run(f.api->listMeetings(50)));
        QVERIFY(error);
        QCOMPARE(error->message(), QStringLiteral("Forbidden"));
        QCOMPARE(f.count("GET", "/vantorix/meetings"), 1);
        QCOMPARE(f.count("POST", "/vantorix/connect-device"), 0);
    }

    void twoRefusedRequestsShareOneReconnection()
    {
        Fixture f;
        QVERIFY(f.started);
        f.signIn();
        f.answer("GET", "/vantorix/meetings", 401, R"({"error":"Unauthorized"})", {}, 1);
        f.answer("GET", "/vantorix/meetings/settings", 401, R"({"error":"Unauthorized"})", {}, 1);
        bool firstDone = false, secondDone = false;
        auto firstBody = [&]() -> QCoro::Task<void> {
            co_await f.api->listMeetings(50);
            firstDone = true;
        };
        auto first = firstBody();
        auto secondBody = [&]() -> QCoro::Task<void> {
            co_await f.api->meetingSettings(std::nullopt);
            secondDone = true;
        };
        auto second = secondBody();
        QTRY_VERIFY(firstDone && secondDone);
        QCOMPARE(f.count("POST", "/vantorix/connect-device"), 1);
    }

    void anAnswerWithoutItsEnvelopeIsADecodingError()
    {
        Fixture f;
        QVERIFY(f.started);
        f.signIn();
        f.answer("GET", "/vantorix/meetings/m1", 200, R"({"success":true})");
        const auto out = run(f.api->meeting("m1"));
        QVERIFY(errorAs<json::DecodingError>(out));
        QVERIFY(!errorAs<MeetingsAPIError>(out));
    }

    void signedOutSendsNothing()
    {
        Fixture f;
        QVERIFY(f.started);
        const auto out = run(f.api->listMeetings(50));
        const auto error = errorAs<APIError>(out);
        QVERIFY(error);
        QCOMPARE(error->kind(), APIError::Kind::authenticationRequired);
        QCOMPARE(f.state().requests().size(), 0);
    }

    void queriesAndBodies_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("path"); // as received, query included
        QTest::addColumn<QJsonObject>("body");
        QTest::newRow("upcoming without model or languages") << "upcoming-none"
                                                             << "/vantorix/meetings/upcoming" << QJsonObject();
        QTest::newRow("upcoming en,de and a model with +")
            << "upcoming-en-de"
            << "/vantorix/meetings/upcoming?languages=en%2Cde&model=a%2Bb" << QJsonObject();
        QTest::newRow("list asks right behind the base") << "list"
                                                         << "/vantorix/meetings?limit=50" << QJsonObject();
        QTest::newRow("settings without model") << "settings"
                                                << "/vantorix/meetings/settings" << QJsonObject();
        QTest::newRow("create: empty languages, empty model")
            << "create-bare"
            << "/vantorix/meetings" << QJsonObject{{"meeting_url", "https://zoom.us/j/1"}, {"languages", ""}};
        QTest::newRow("create: languages joined, model, event")
            << "create-event"
            << "/vantorix/meetings"
            << QJsonObject{{"meeting_url", "https://meet.google.com/abc"},
                           {"languages", "en,de"},
                           {"model", "m"},
                           {"calendar_provider", "google"},
                           {"calendar_event_id", "e:1"}};
        QTest::newRow("uploaded: no length of 0, channels beside audio")
            << "uploaded-zero"
            << "/vantorix/meetings/r1/uploaded"
            << QJsonObject{{"audio", QJsonObject{{"content_type", "audio/aac"}}}, {"channels", "me_others"}};
        QTest::newRow("uploaded: length and end") << "uploaded-full"
                                                  << "/vantorix/meetings/r1/uploaded"
                                                  << QJsonObject{{"audio", QJsonObject{{"content_type", "audio/aac"}}},
                                                                 {"channels", "me_others"},
                                                                 {"duration_seconds", 61.5},
                                                                 {"ended_at", "2026-01-01T10:00:00Z"}};
        QTest::newRow("register: calendar provider alone, empty title left out")
            << "register"
            << "/vantorix/meetings/recordings"
            << QJsonObject{{"id", "r2"}, {"platform", "zoom"}, {"started_at", "2026-01-01T09:00:00Z"}};
        QTest::newRow("upload target") << "upload"
                                       << "/vantorix/meetings/r1/upload"
                                       << QJsonObject{
                                              {"audio", QJsonObject{{"content_type", "audio/aac"}, {"bytes", 1234}}}};
    }
    void queriesAndBodies()
    {
        QFETCH(QString, call);
        QFETCH(QString, path);
        QFETCH(QJsonObject, body);
        Fixture f;
        QVERIFY(f.started);
        f.signIn();
        // A recording to report on.
        QVERIFY(
            !run(f.api->createMeetingRecording({"r1", {}, "zoom", {}, {}, {}, "2026-01-01T09:00:00Z", {}, {}})).error);
        f.state().clearRequests();
        VantorixUpcomingMeeting event;
        event.calendar_provider = "google";
        event.event_id = "e:1";
        event.meeting_url = "https://meet.google.com/abc";
        std::exception_ptr error;
        if (call == "upcoming-none")
            error = run(f.api->upcomingMeetings(std::nullopt, {})).error;
        else if (call == "upcoming-en-de")
            error = run(f.api->upcomingMeetings(QStringLiteral("a+b"), {"en", "de"})).error;
        else if (call == "list")
            error = run(f.api->listMeetings(50)).error;
        else if (call == "settings")
            error = run(f.api->meetingSettings(std::nullopt)).error;
        else if (call == "create-bare")
            error = run(f.api->createMeeting("https://zoom.us/j/1", std::nullopt, QString(), {})).error;
        else if (call == "create-event")
            error = run(f.api->createMeeting(event.meeting_url, event, QStringLiteral("m"), {"en", "de"})).error;
        else if (call == "uploaded-zero")
            error = run(f.api->markMeetingUploaded("r1", "audio/aac", 0.0, std::nullopt)).error;
        else if (call == "uploaded-full")
            error =
                run(f.api->markMeetingUploaded("r1", "audio/aac", 61.5, QStringLiteral("2026-01-01T10:00:00Z"))).error;
        else if (call == "register")
            error = run(f.api->createMeetingRecording({"r2",
                                                       QString(),
                                                       "zoom",
                                                       QString(),
                                                       QStringLiteral("google"),
                                                       {},
                                                       "2026-01-01T09:00:00Z",
                                                       {},
                                                       {}}))
                        .error;
        else if (call == "upload") {
            const auto target = run(f.api->requestMeetingUpload("r1", "audio/aac", 1234));
            error = target.error;
            if (!error) {
                QCOMPARE(target.value->method, QStringLiteral("PUT"));
                QCOMPARE(target.value->headers.value("Content-Type"), QStringLiteral("audio/aac"));
            }
        }
        QVERIFY2(!error, qPrintable(describeError(error)));
        const auto seen = f.state().requests();
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen.first().path, path);
        QCOMPARE(seen.first().json(), body);
    }

    void identifiersStayOneSegment_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("path"); // empty: refused, nothing sent
        QTest::newRow("slash and question mark") << "a/b?c"
                                                 << "/vantorix/meetings/a%2Fb%3Fc/stop";
        QTest::newRow("plus and hash") << "a+b#c"
                                       << "/vantorix/meetings/a%2Bb%23c/stop";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("dot") << "."
                             << "";
        QTest::newRow("dot dot") << ".."
                                 << "";
    }
    void identifiersStayOneSegment()
    {
        QFETCH(QString, id);
        QFETCH(QString, path);
        Fixture f;
        QVERIFY(f.started);
        f.signIn();
        const auto out = run(f.api->stopMeeting(id));
        if (path.isEmpty()) {
            const auto error = errorAs<APIError>(out);
            QVERIFY(error);
            QCOMPARE(error->kind(), APIError::Kind::invalidURL);
            QCOMPARE(f.state().requests().size(), 0);
            return;
        }
        QCOMPARE(f.state().requests().size(), 1);
        QCOMPARE(f.state().requests().first().path, path);
        // The stand-in knows no such meeting; the refusal names it.
        QCOMPARE(errorAs<MeetingsAPIError>(out)->message(), QStringLiteral("Meeting not found"));
    }

    void theStandInKeepsEachAccountsMeetings()
    {
        Fixture f;
        QVERIFY(f.started);
        f.signIn();
        const auto created = run(f.api->createMeeting("https://zoom.us/j/9", std::nullopt, std::nullopt, {"en"}));
        QVERIFY2(!created.error, qPrintable(describeError(created.error)));
        QCOMPARE(created.value->status, QStringLiteral("scheduled"));
        QCOMPARE(created.value->platform_name, QStringLiteral("Zoom"));
        QCOMPARE(run(f.api->listMeetings(50)).value->size(), 1);
        const auto stopped = run(f.api->stopMeeting(created.value->id));
        QCOMPARE(stopped.value->status, QStringLiteral("cancelled"));
        QCOMPARE(run(f.api->retryMeeting(created.value->id)).value->status, QStringLiteral("processing"));
        // The settings merge deeply: one automation changes, the others stay.
        const auto before = run(f.api->meetingSettings(std::nullopt));
        QVERIFY(!before.error);
        const auto after = run(
            f.api->updateMeetingSettings(QJsonObject{{"automations", QJsonObject{{"next_steps", false}}}}));
        QVERIFY(!after.error);
        QCOMPARE(after.value->effective.automations.next_steps, false);
        QCOMPARE(after.value->effective.automations.summary, before.value->effective.automations.summary);
        QVERIFY(!run(f.api->deleteMeeting(created.value->id)).error);
        QCOMPARE(run(f.api->listMeetings(50)).value->size(), 0);
        // Another account sees none of it.
        f.signIn("bob@example.com");
        QVERIFY(!run(f.api->createMeeting("https://zoom.us/j/10", std::nullopt, std::nullopt, {})).error);
        f.signIn();
        QCOMPARE(run(f.api->listMeetings(50)).value->size(), 0);
    }
};

VANTORIX_TEST(MeetingsAPITest)
#include "tst_MeetingsAPI.moc"
