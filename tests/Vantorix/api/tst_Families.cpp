// The endpoint families against the stand-in: real state created, read,
// changed and deleted, with the exact bodies; strict decoding of the answers.
#include "ApiFixture.h"

#include "api/APILogging.h"
#include "api/AccountDeleteError.h"
#include "platform/Clock.h"
#include "api/TranscriptionDeleteError.h"
#include "support/TestRunner.h"

#include <QRegularExpression>

using namespace apitest;

namespace {
// Whether the upload failed, once it has ended.
QCoro::Task<void> uploadOutcome(APIService &api, QList<ContactInfo> contacts, QString device,
                                std::optional<bool> *failed)
{
    try {
        co_await api.uploadContacts(std::move(contacts), device);
        *failed = false;
    } catch (...) {
        *failed = true;
    }
}

// An address book of that many people, "Person 0" on "+47 100000" onwards.
QList<ContactInfo> numberedContacts(int count)
{
    QList<ContactInfo> contacts;
    for (int i = 0; i < count; ++i) {
        ContactInfo c;
        c.firstName = QStringLiteral("Person %1").arg(i);
        c.phoneNumber = QStringLiteral("+47 %1").arg(100000 + i);
        contacts << c;
    }
    return contacts;
}
} // namespace

class FamiliesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void dictionaryWords()
    {
        Fixture f;
        QVERIFY(f.started);
        f.signIn();
        const auto created = run(f.api->createDictionaryWord("Vantorix", "", QString("vx")));
        QVERIFY2(!created.error, qPrintable(describeError(created.error)));
        QCOMPARE(f.lastBody("POST", "/vantorix/words"),
                 QJsonObject({{"word", "Vantorix"}, {"definition", ""}, {"shortcut", "vx"}}));
        const QString id = created.value->id;
        QCOMPARE(created.value->shortcut, std::optional<QString>("vx"));

        QVERIFY(!run(f.api->createDictionaryWord("Oslo", "a city", QString())).error);
        QCOMPARE(f.lastBody("POST", "/vantorix/words"), QJsonObject({{"word", "Oslo"}, {"definition", "a city"}}));
        QCOMPARE(run(f.api->fetchDictionaryWords()).value->size(), 2);

        // A change without a shortcut leaves the field out (an empty one too), and the
        // entry has none afterwards.
        QVERIFY(!run(f.api->updateDictionaryWord(id, "Vantorix", "the app", QString())).error);
        QCOMPARE(f.lastBody("PUT", "/vantorix/words/" + id),
                 QJsonObject({{"word", "Vantorix"}, {"definition", "the app"}}));
        const auto changed = run(f.api->updateDictionaryWord(id, "Vantorix", "the app", std::nullopt));
        QVERIFY(!changed.error);
        QCOMPARE(f.lastBody("PUT", "/vantorix/words/" + id),
                 QJsonObject({{"word", "Vantorix"}, {"definition", "the app"}}));
        const auto words = *run(f.api->fetchDictionaryWords()).value;
        const auto it = std::find_if(words.begin(), words.end(), [&](const auto &w) { return w.id == id; });
        QVERIFY(it != words.end());
        QVERIFY(!it->shortcut || it->shortcut->isEmpty());
        QCOMPARE(it->definition, std::optional<QString>("the app"));

        QVERIFY(!run(f.api->deleteDictionaryWord(id)).error);
        QCOMPARE(run(f.api->fetchDictionaryWords()).value->size(), 1);
        QCOMPARE(f.origins("DELETE", "/vantorix/words/" + id), QStringList{"api"});
    }

    void dictionaryListKeys_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("ids"); // {"!"}: decoding error
        QTest::newRow("entries") << QByteArray(R"({"success":true,"entries":[{"id":"e1","word":"a"}],"count":1})")
                                 << QStringList{"e1"};
        QTest::newRow("words") << QByteArray(
            R"({"success":true,"words":[{"id":"w1","word":"b","shortcut":null}],"count":1})")
                               << QStringList{"w1"};
        QTest::newRow("neither") << QByteArray(R"({"success":false,"count":0})") << QStringList{};
        QTest::newRow("empty entries win")
            << QByteArray(R"({"success":true,"entries":[],"words":[{"id":"w1","word":"b"}],"count":1})")
            << QStringList{};
        QTest::newRow("no count") << QByteArray(R"({"success":true,"entries":[{"id":"e1","word":"a"}]})")
                                  << QStringList{"!"};
        QTest::newRow("entry without word")
            << QByteArray(R"({"success":true,"entries":[{"id":"x"}],"count":1})") << QStringList{"!"};
    }
    void dictionaryListKeys()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, ids);
        Fixture f;
        QVERIFY(f.started);
        f.signIn();
        f.answer("GET", "/vantorix/words", 200, body, "web");
        const auto out = run(f.api->fetchDictionaryWords());
        if (ids == QStringList{"!"}) {
            QVERIFY(errorAs<json::DecodingError>(out));
            return;
        }
        QVERIFY(!out.error);
        QStringList got;
        for (const auto &w : *out.value)
            got << w.id;
        QCOMPARE(got, ids);
    }

    void voiceCommands()
    {
        Fixture f;
        QVERIFY(f.started);
        f.signIn();
        VoiceCommandCreateInput input{"open mail", "exact", "open_app", {}, "envelope", "#007AFF", false, 0};
        const auto created = run(f.api->createVoiceCommand(input));
        QVERIFY2(!created.error, qPrintable(describeError(created.error)));
        QCOMPARE(f.lastBody("POST", "/vantorix/commands"),
                 QJsonObject({{"trigger_phrase", "open mail"},
                              {"match_mode", "exact"},
                              {"action_type", "open_app"},
                              {"icon_name", "envelope"},
                              {"icon_color", "#007AFF"},
                              {"is_enabled", false},
                              {"sort_order", 0}}));
        const QString id = created.value->id;

        VoiceCommandUpdateInput onlyEnabled;
        onlyEnabled.isEnabled = true;
        QVERIFY(run(f.api->updateVoiceCommand(id, onlyEnabled)).value->isEnabled);
        QCOMPARE(f.lastBody("PUT", "/vantorix/commands/" + id), QJsonObject({{"is_enabled", true}}));
        VoiceCommandUpdateInput config;
        config.actionConfig = StringMap{{"app", "Mail"}};
        const auto updated = run(f.api->updateVoiceCommand(id, config));
        QCOMPARE(updated.value->actionConfig, (StringMap{{"app", "Mail"}}));
        QVERIFY(!run(f.api->updateVoiceCommand(id, VoiceCommandUpdateInput{})).error);
        QCOMPARE(f.lastBody("PUT", "/vantorix/commands/" + id), QJsonObject());

        const auto list = *run(f.api->fetchVoiceCommands()).value;
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.first().triggerPhrase, QString("open mail"));
        QVERIFY(!run(f.api->fetchActionsCatalog()).error);

        const auto executed = run(f.api->executeVoiceCommand(id, "open mail"));
        QVERIFY2(!executed.error, qPrintable(describeError(executed.error)));
        QCOMPARE(f.lastBody("POST", "/vantorix/commands/execute"),
                 QJsonObject({{"command_id", id}, {"transcribed_text", "open mail"}}));

        QVERIFY(!run(f.api->deleteVoiceCommand(id)).error);
        QVERIFY(run(f.api->fetchVoiceCommands()).value->isEmpty());
    }

    void listsAndItems()
    {
        Fixture f;
        QVERIFY(f.started);
        f.signIn();
        const auto list = run(f.api->createList("Groceries"));
        QVERIFY2(!list.error, qPrintable(describeError(list.error)));
        QCOMPARE(f.lastBody("POST", "/vantorix/lists"), QJsonObject({{"title", "Groceries"}}));
        const QString id = list.value->id;
        QCOMPARE(run(f.api->updateList(id, QString("Food"))).value->title, QString("Food"));
        QCOMPARE(f.lastBody("PUT", "/vantorix/lists/" + id), QJsonObject({{"title", "Food"}}));

        const auto item = run(f.api->createListItem(id, "Milk"));
        QVERIFY(!item.error);
        QCOMPARE(f.lastBody("POST", "/vantorix/lists/" + id + "/items"), QJsonObject({{"content", "Milk"}}));
        QCOMPARE(item.value->list_id, id);
        QVERIFY(!item.value->due_date);
        QCOMPARE(run(f.api->fetchListItems(id)).value->size(), 1);
        QCOMPARE(run(f.api->fetchLists()).value->first().title, QString("Food"));

        QVERIFY(!run(f.api->deleteListItem(id, item.value->id)).error);
        QVERIFY(run(f.api->fetchListItems(id)).value->isEmpty());
        QVERIFY(!run(f.api->deleteList(id)).error);
        QVERIFY(run(f.api->fetchLists()).value->isEmpty());
    }

    // An identifier cannot reach another route: it travels as one encoded
    // segment, and "." or ".." is refused before anything is sent.
    void identifiersCannotLeaveTheirSegment()
    {
        Fixture f;
        QVERIFY(f.started);
        f.signIn();
        const auto list = *run(f.api->createList("Mine")).value;
        f.state().clearRequests();
        const auto out = run(f.api->deleteList("x/../" + list.id));
        QVERIFY(out.error);
        QCOMPARE(f.state().requests().size(), 1);
        QCOMPARE(f.state().requests().first().path, "/vantorix/lists/x%2F..%2F" + list.id);
        QCOMPARE(run(f.api->fetchLists()).value->size(), 1); // still there

        f.state().clearRequests();
        for (const QString &bad : {QString(".."), QString("."), QString()}) {
            const auto refused = run(f.api->fetchListItems(bad));
            QCOMPARE(errorAs<APIError>(refused)->kind(), APIError::Kind::invalidURL);
        }
        QVERIFY(f.state().requests().isEmpty());
    }

    void playbooks()
    {
        Fixture f;
        QVERIFY(f.started);
        f.signIn();
        const auto created = run(f.api->createPlaybook("Replies"));
        QVERIFY2(!created.error, qPrintable(describeError(created.error)));
        QCOMPARE(f.lastBody("POST", "/vantorix/playbooks"), QJsonObject({{"name", "Replies"}}));
        const QString id = created.value->id;
        const auto updated = run(f.api->updatePlaybook(id, QString("Replies"), QString("Short answers"), std::nullopt,
                                                       QStringList{"reply", "answer"}));
        QVERIFY(!updated.error);
        QCOMPARE(f.lastBody("PUT", "/vantorix/playbooks/" + id),
                 QJsonObject({{"name", "Replies"},
                              {"description", "Short answers"},
                              {"trigger_phrases", QJsonArray{"reply", "answer"}}}));

        const auto example = run(f.api->addPlaybookExample(id, "", ""));
        QVERIFY(!example.error);
        QCOMPARE(f.lastBody("POST", "/vantorix/playbooks/" + id + "/examples"),
                 QJsonObject({{"input", ""}, {"output", ""}}));
        const QString exampleID = example.value->id;
        QVERIFY(!run(f.api->updatePlaybookExample(id, exampleID, QString("Thanks!"), QString("Thanks!"))).error);
        QVERIFY(!run(f.api->updatePlaybookExample(id, exampleID)).error);
        QCOMPARE(f.lastBody("PUT", "/vantorix/playbooks/" + id + "/examples/" + exampleID), QJsonObject());

        const auto one = *run(f.api->fetchPlaybook(id)).value;
        QCOMPARE(one.description, std::optional<QString>("Short answers"));
        QCOMPARE(one.trigger_phrases, std::optional<QStringList>(QStringList{"reply", "answer"}));
        QCOMPARE(one.examples->size(), 1);
        QCOMPARE(one.examples->first().input, QString("Thanks!"));
        QVERIFY(!run(f.api->deletePlaybookExample(id, exampleID)).error);
        QVERIFY(!run(f.api->deletePlaybook(id)).error);
        QVERIFY(run(f.api->fetchPlaybooks()).value->isEmpty());
    }

    void profileUsageAndPlans()
    {
        Fixture f;
        QVERIFY(f.started);
        const auto session = f.signIn("dana@example.com");
        f.settings().remove("connected_user_id");
        QCOMPARE(*run(f.api->currentUserID()).value, session.userId); // fetched and cached
        QVERIFY(!f.origins("GET", "/vantorix/user/me").isEmpty());
        f.state().clearRequests();
        QCOMPARE(*run(f.api->currentUserID()).value, session.userId);
        QVERIFY(f.state().requests().isEmpty());

        QCOMPARE(errorAs<APIError>(run(f.api->updateTypingSpeed(0)))->kind(), APIError::Kind::invalidResponse);
        QVERIFY(f.state().requests().isEmpty());
        const auto profile = run(f.api->updateTypingSpeed(72));
        QVERIFY(!profile.error);
        QCOMPARE(f.lastBody("PUT", "/vantorix/user/me"), QJsonObject({{"tested_typing_wpm", 72}}));
        QCOMPARE(profile.value->tested_typing_wpm, std::optional<qint64>(72));
        QCOMPARE(f.settings().integer("testedTypingWPM"), 72);

        QVERIFY(!run(f.api->fetchUsageStatus()).error);
        QCOMPARE(f.origins("GET", "/vantorix/user/" + f.session.deviceID() + "/status"), QStringList{"web"});
        QVERIFY(!run(f.api->fetchSubscription()).value->plan.isEmpty());
        QVERIFY(!run(f.api->fetchPlans()).error);
        QVERIFY(!run(f.api->fetchContexts()).error);
    }

    void dashboardAnalyticsAndCoach()
    {
        Fixture f;
        QVERIFY(f.started);
        f.signIn();
        QVERIFY(!run(f.api->fetchDashboardStats()).error);
        QVERIFY(!run(f.api->fetchDailyProductivity(7)).error);
        QVERIFY(f.state().requests().last().path.endsWith("/analytics/daily?days=7"));
        QVERIFY(!run(f.api->fetchCoach()).error);
        const auto off = run(f.api->setCoachEnabled(false));
        QVERIFY(!off.error);
        QCOMPARE(off.value->enabled, false);
        QCOMPARE(f.lastBody("PUT", "/vantorix/coach"), QJsonObject({{"enabled", false}}));
        QCOMPARE(f.origins("PUT", "/vantorix/coach"), QStringList{"api"});
        QVERIFY(!run(f.api->rebuildCoach()).error);

        // Points: a day, a date-time, and an unparsable text that is dropped.
        f.answer(
            "GET", "/vantorix/analytics/daily", 200,
            R"({"success":true,"points":[{"date":"2026-03-07","words":10,"time_saved":1.5},)"
            R"({"date":"2026-03-08T10:00:00Z","words":20,"time_saved":2},)"
            R"({"date":"yesterday","words":30,"time_saved":3}],"apps":[{"words":5,"takes":2},{"app":"Mail","words":1,"takes":3}]})",
            "web", 3);
        const auto points = *run(f.api->fetchDailyProductivity(-3)).value;
        QVERIFY(f.state().requests().last().path.endsWith("/analytics/daily?days=-3"));
        QCOMPARE(points.size(), 2);
        QCOMPARE(points.at(0).words, 10);
        QCOMPARE(points.at(1).timeSaved, 2.0);
        const auto apps = *run(f.api->fetchAppUsage(7)).value;
        QCOMPARE(apps.size(), 2);
        QVERIFY(!apps.first().app);
        QCOMPARE(**run(f.api->fetchTotalTakes(7)).value, 5);
        // Without "apps": an empty list and no total.
        f.answer("GET", "/vantorix/analytics/daily", 200, R"({"success":true,"points":[]})", "web", 2);
        QVERIFY(run(f.api->fetchAppUsage(7)).value->isEmpty());
        QCOMPARE(*run(f.api->fetchTotalTakes(7)).value, std::optional<qint64>());
    }

    void typingSpeedFromDashboard_data()
    {
        QTest::addColumn<QString>("wpm");
        QTest::addColumn<qint64>("stored");
        QTest::newRow("missing") << "" << qint64(40);
        QTest::newRow("zero") << "0" << qint64(40);
        QTest::newRow("negative") << "-5" << qint64(40);
        QTest::newRow("positive") << "95" << qint64(95);
    }
    void typingSpeedFromDashboard()
    {
        QFETCH(QString, wpm);
        QFETCH(qint64, stored);
        Fixture f;
        QVERIFY(f.started);
        f.signIn();
        f.settings().setInteger("testedTypingWPM", 40);
        QByteArray body = R"({"success":true,"total_words":1,"monthly_words":1,"total_time_saved":0.5,)"
                          R"("monthly_time_saved":0.5,"dictionary_count":0)";
        if (!wpm.isEmpty())
            body += R"(,"tested_typing_wpm":)" + wpm.toLatin1();
        f.answer("GET", "/vantorix/dashboard/stats", 200, body + "}", "web");
        QVERIFY(!run(f.api->fetchDashboardStats()).error);
        QCOMPARE(f.settings().integer("testedTypingWPM"), stored);
    }

    void transcriptionHistory()
    {
        Fixture f;
        QVERIFY(f.started);
        const auto session = f.signIn();
        auto &items = f.state().data(session.userId).transcriptions;
        for (int i = 0; i < 3; ++i)
            items.append(QJsonObject{{"id", QString("t%1").arg(i)},
                                     {"result", "hello"},
                                     {"status", "completed"},
                                     {"created_at", "2026-03-07T10:00:00Z"},
                                     {"platform", i ? "macos" : "ios"}});
        const auto page = run(f.api->fetchTranscriptionHistory(2, 0));
        QVERIFY2(!page.error, qPrintable(describeError(page.error)));
        QCOMPARE(page.value->transcriptions.size(), 2);
        QCOMPARE(f.origins("GET", "/vantorix/transcriptions/history/" + session.userId), QStringList{"api"});
        QVERIFY(f.state().requests().last().path.endsWith("?limit=2&offset=0"));
        QVERIFY(!run(f.api->fetchTranscriptionHistory(5, 0, QString("a&b"))).error);
        QVERIFY(f.state().requests().last().path.endsWith("?limit=5&offset=0&platform=a%26b"));

        QVERIFY(!run(f.api->deleteTranscription("t1")).error);
        QCOMPARE(f.origins("DELETE", "/vantorix/transcriptions/t1"), QStringList{"api"});
        QVERIFY(!run(f.api->deleteTranscription("t1")).error); // already gone: "Transcription not found"
    }

    // A history answered 401 renews once; a second 401 is final.
    void historyRenewsOnce()
    {
        Fixture f;
        QVERIFY(f.started);
        const auto session = f.signIn();
        const QString path = "/vantorix/transcriptions/history/" + session.userId;
        f.answer("GET", path, 401, R"({"error":"no"})", "api", 2);
        QCOMPARE(errorAs<APIError>(run(f.api->fetchTranscriptionHistory(10, 0)))->statusCode(), 401);
        QCOMPARE(f.count("GET", path), 2);
        QCOMPARE(f.count("POST", "/vantorix/connect-device"), 1);
    }

    // The audio address is handed out only when it is a web address.
    void audioAddress_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("url"); // empty: nothing
        QTest::newRow("https") << 200 << QByteArray("{\"url\":\"https://cdn.example.com/a.wav\"}")
                               << "https://cdn.example.com/a.wav";
        QTest::newRow("file scheme") << 200 << QByteArray("{\"url\":\"file:///etc/passwd\"}") << "";
        QTest::newRow("script scheme") << 200 << QByteArray("{\"url\":\"javascript:alert(1)\"}") << "";
        QTest::newRow("number") << 200 << QByteArray("{\"url\":5}") << "";
        QTest::newRow("array") << 200 << QByteArray("[{\"url\":\"https://x.example\"}]") << "";
        QTest::newRow("404") << 404 << QByteArray("{\"url\":\"https://x.example\"}") << "";
    }
    void audioAddress()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, url);
        Fixture f;
        QVERIFY(f.started);
        f.signIn();
        f.answer("GET", "/vantorix/transcriptions/t9/audio-url", status, body, "", 2);
        const auto out = run(f.api->fetchTranscriptionAudioURL("t9"));
        QVERIFY(!out.error);
        QCOMPARE(out.value->has_value(), !url.isEmpty());
        if (!url.isEmpty())
            QCOMPARE((*out.value)->toString(), url);
    }

    void deleteOutcomes_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("transcription 204") << "transcription" << 204 << QByteArray() << "ok";
        QTest::newRow("transcription 405 with message")
            << "transcription" << 405 << QByteArray(R"({"error":"Transcription not found"})") << "notAvailable";
        QTest::newRow("transcription 404 other") << "transcription" << 404 << QByteArray("nope") << "notAvailable";
        QTest::newRow("transcription 500") << "transcription" << 500 << QByteArray() << "http 500";
        QTest::newRow("account kept") << "account" << 200 << QByteArray(R"({"account":"kept"})") << "true";
        QTest::newRow("account deleted") << "account" << 200 << QByteArray() << "false";
        QTest::newRow("account gone") << "account" << 404 << QByteArray(R"({"error":"Account not found"})") << "false";
        QTest::newRow("account 404 other") << "account" << 404 << QByteArray(R"({"error":"x"})") << "notAvailable";
        QTest::newRow("account paid plan") << "account" << 409 << QByteArray(R"({"code":"paid_plan"})") << "paidPlan";
        QTest::newRow("account other conflict") << "account" << 409 << QByteArray(R"({"code":"x"})") << "http 409";
        QTest::newRow("account 405") << "account" << 405 << QByteArray() << "notAvailable";
    }
    void deleteOutcomes()
    {
        QFETCH(QString, op);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, outcome);
        Fixture f;
        QVERIFY(f.started);
        f.signIn();
        QString got;
        if (op == "transcription") {
            f.answer("DELETE", "/vantorix/transcriptions/t1", status, body);
            const auto out = run(f.api->deleteTranscription("t1"));
            got = !out.error ? "ok"
                : errorAs<TranscriptionDeleteError>(out)
                ? "notAvailable"
                : "http " + QString::number(errorAs<APIError>(out)->statusCode());
        } else {
            f.answer("DELETE", "/vantorix/account", status, body);
            const auto out = run(f.api->deleteAccount("DELETE"));
            if (!out.error)
                got = *out.value ? "true" : "false";
            else if (auto e = errorAs<AccountDeleteError>(out))
                got = e->errorCase() == AccountDeleteError::Case::paidPlan ? "paidPlan" : "notAvailable";
            else
                got = "http " + QString::number(errorAs<APIError>(out)->statusCode());
            QCOMPARE(f.lastBody("DELETE", "/vantorix/account"), QJsonObject({{"confirm", "DELETE"}}));
        }
        QCOMPARE(got, outcome);
    }

    void timeTracking()
    {
        Fixture f;
        QVERIFY(f.started);
        f.signIn();
        QVERIFY(!run(f.api->fetchTimeSettings()).error);
        const QByteArray upload =
            R"({"tz":"UTC","sessions":[{"app":"Mail","start":"2026-03-07T10:00:00.000Z","end":"2026-03-07T10:05:00.000Z"}]})";
        const auto stored = run(f.api->uploadTimeSessions(upload));
        QVERIFY2(!stored.error, qPrintable(describeError(stored.error)));
        QCOMPARE(f.state().requestsTo("POST", "/vantorix/time/sessions").first().body, upload);
        QVERIFY(!run(f.api->fetchTimeRange("2026-03-01", "2026-03-07")).error);
        QVERIFY(f.state().requests().last().path.endsWith("/time/range?from=2026-03-01&to=2026-03-07"));
        QVERIFY(!run(f.api->fetchTimeDay("2026-03-07")).error);
        QVERIFY(f.state().requests().last().path.endsWith("/time/day?day=2026-03-07"));
    }

    // Strict decoding of answers: a missing required key fails the whole answer
    // with the decoder's own error; absent or null optional keys read as absent.
    void strictDecoding_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ok");
        QTest::newRow("usage {}") << "/vantorix/user/*" << QByteArray("{}") << true;
        QTest::newRow("usage null") << "/vantorix/user/*" << QByteArray(R"({"words_used":null,"is_premium":true})")
                                    << true;
        QTest::newRow("subscription without plan")
            << "/vantorix/subscription" << QByteArray(R"({"managed_by":"x"})") << false;
        QTest::newRow("price as number") << "/vantorix/plans"
                                         << QByteArray(R"({"plans":[{"plan":"pro","monthly_price":9}]})") << false;
        QTest::newRow("contexts without companies")
            << "/vantorix/contexts" << QByteArray(R"({"workspaces":[]})") << false;
        QTest::newRow("logo null") << "/vantorix/contexts"
                                   << QByteArray(
                                          R"({"workspaces":[],"companies":[{"id":"c","name":"C","logo_url":null}]})")
                                   << true;
        QTest::newRow("coach without building")
            << "/vantorix/coach" << QByteArray(R"({"enabled":true,"tips":[],"source_count":0})") << false;
        // One list that does not decode is left out; the answer still reads.
        QTest::newRow("list without position")
            << "/vantorix/lists"
            << QByteArray(
                   R"({"success":true,"count":1,"lists":[{"id":"l","title":"t","created_at":"a","updated_at":"b"}]})")
            << true;
        QTest::newRow("lists not a list")
            << "/vantorix/lists" << QByteArray(R"({"success":true,"count":1,"lists":{"id":"l"}})") << false;
        QTest::newRow("playbooks without count")
            << "/vantorix/playbooks" << QByteArray(R"({"success":true,"playbooks":[]})") << false;
        QTest::newRow("commands success false")
            << "/vantorix/commands" << QByteArray(R"({"success":false,"commands":[],"count":0})") << true;
        QTest::newRow("time settings without admin_of")
            << "/vantorix/time/settings"
            << QByteArray(R"({"enabled":true,"titles":false,"shared_with":[],"requests":[]})") << false;
        QTest::newRow("profile without email") << "/vantorix/user/me" << QByteArray(R"({"id":"u"})") << false;
    }
    void strictDecoding()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(bool, ok);
        Fixture f;
        QVERIFY(f.started);
        f.signIn();
        f.answer("GET", path, 200, body, "web");
        std::exception_ptr error;
        if (path == "/vantorix/user/*")
            error = run(f.api->fetchUsageStatus()).error;
        else if (path == "/vantorix/subscription")
            error = run(f.api->fetchSubscription()).error;
        else if (path == "/vantorix/plans")
            error = run(f.api->fetchPlans()).error;
        else if (path == "/vantorix/contexts")
            error = run(f.api->fetchContexts()).error;
        else if (path == "/vantorix/coach")
            error = run(f.api->fetchCoach()).error;
        else if (path == "/vantorix/lists")
            error = run(f.api->fetchLists()).error;
        else if (path == "/vantorix/playbooks")
            error = run(f.api->fetchPlaybooks()).error;
        else if (path == "/vantorix/commands")
            error = run(f.api->fetchVoiceCommands()).error;
        else if (path == "/vantorix/time/settings")
            error = run(f.api->fetchTimeSettings()).error;
        else if (path == "/vantorix/user/me")
            error = run(f.api->fetchUserProfile()).error;
        QCOMPARE(!error, ok);
        if (!ok) {
            QVERIFY(errorAs<json::DecodingError>(Outcome<void>{false, error, true}));
            QCOMPARE(describeErrorForUser(error), QStringLiteral("The server's answer could not be read."));
        }
    }

    // A record of a list that does not decode is left out and logged; the
    // others are read (lists, list items, playbooks, shortcuts, history).
    void recordsThatDoNotDecodeAreLeftOut()
    {
        Fixture f;
        QVERIFY(f.started);
        f.signIn();
        f.answer("GET", "/vantorix/lists", 200,
                 R"({"success":true,"count":2,"lists":[{"id":5},)"
                 R"({"id":"l","title":"t","position":0,"created_at":"a","updated_at":"b"}]})",
                 "web");
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("\\[APIService\\] lists: left out 1 record\\(s\\) "
                                                               "that could not be read: lists\\[0\\]: ")));
        const auto lists = run(f.api->fetchLists());
        QVERIFY(!lists.error);
        QCOMPARE(lists.value->size(), 1);
        QCOMPARE(lists.value->first().id, QStringLiteral("l"));
        f.answer("GET", "/vantorix/playbooks", 200, R"({"success":true,"count":2,"playbooks":[7,{"id":"p"}]})", "web");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("playbooks: left out 2 record")));
        const auto playbooks = run(f.api->fetchPlaybooks());
        QVERIFY(!playbooks.error);
        QCOMPARE(playbooks.value->size(), 0);
    }

    // A list keeps what was asked for whatever the answer holds: the count a
    // request names (history, a day's points), and for a list asked whole
    // the most a list keeps; the rest of the answer is never decoded (a
    // record past the limit that would not decode fails nothing).
    void listsKeepWhatWasAsked_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("answered");
        QTest::addColumn<int>("kept");
        QTest::newRow("home's recent, 4 of 10000") << "history 4" << 10000 << 4;
        QTest::newRow("the history page, 200 of 10000") << "history 200" << 10000 << 200;
        QTest::newRow("history, fewer than asked") << "history 200" << 3 << 3;
        QTest::newRow("a week's points of 1000") << "points 7" << 1000 << 7;
        // The user's own collections are kept whole.
        QTest::newRow("lists whole") << "lists" << 10000 << 10000;
        QTest::newRow("list items whole") << "items" << 10000 << 10000;
        QTest::newRow("playbooks whole") << "playbooks" << 10000 << 10000;
        QTest::newRow("shortcuts whole") << "commands" << 10000 << 10000;
        QTest::newRow("coach tips") << "tips" << 10000 << int(kMostListedRecords);
        QTest::newRow("a short list whole") << "lists" << 3 << 3;
    }
    void listsKeepWhatWasAsked()
    {
        QFETCH(QString, list);
        QFETCH(int, answered);
        QFETCH(int, kept);
        Fixture f;
        QVERIFY(f.started);
        f.signIn();
        const QString kind = list.section(QLatin1Char(' '), 0, 0);
        const int asked = list.section(QLatin1Char(' '), 1, 1).toInt();
        struct Shape {
            QString path, key;
            QByteArray head, record;
        };
        const QMap<QString, Shape> shapes{
            {"history",
             {QStringLiteral("/vantorix/transcriptions/history/") + QLatin1Char('*'), "transcriptions",
              R"("success":true,"count":1,"limit":1,"offset":0)",
              R"({"id":"t","result":"hello","status":"completed","created_at":"2026-03-07T10:00:00Z"})"}},
            {"points",
             {"/vantorix/analytics/daily", "points", R"("success":true)",
              R"({"date":"2026-03-07","words":1,"time_saved":0.5})"}},
            {"lists",
             {"/vantorix/lists", "lists", R"("success":true,"count":1)",
              R"({"id":"l","title":"t","position":0,"created_at":"a","updated_at":"b"})"}},
            {"items",
             {"/vantorix/lists/l/items", "items", R"("success":true,"count":1)",
              R"({"id":"i","list_id":"l","content":"c","is_completed":false,"position":0,)"
              R"("created_at":"a","updated_at":"b"})"}},
            {"playbooks",
             {"/vantorix/playbooks", "playbooks", R"("success":true,"count":1)",
              R"({"id":"p","name":"n","created_at":"a","updated_at":"b"})"}},
            {"commands",
             {"/vantorix/commands", "commands", R"("success":true,"count":1)",
              R"({"id":"c","trigger_phrase":"t","match_mode":"exact","action_type":"open_app","action_config":{},)"
              R"("icon_name":"i","icon_color":"black","is_enabled":true,"sort_order":0})"}},
            {"tips",
             {"/vantorix/coach", "tips", R"("enabled":true,"source_count":1,"building":false)",
              R"({"kind":"prompt","title":"t","detail":"d"})"}},
        };
        const Shape shape = shapes.value(kind);
        QByteArray records;
        records.reserve(answered * (shape.record.size() + 1) + 16);
        for (int i = 0; i < answered; ++i)
            records += (i ? "," : "") + shape.record;
        if (answered > kept)
            records += R"(,{"not":"a record"})"; // past the limit: never read
        f.answer("GET", shape.path, 200, "{" + shape.head + ",\"" + shape.key.toLatin1() + "\":[" + records + "]}");
        // The lists read leniently say in the log what they left out.
        if (answered > kept && kind != "points" && kind != "tips")
            QTest::ignoreMessage(
                QtWarningMsg,
                QRegularExpression(
                    QStringLiteral("\\[APIService\\] %1: kept the first %2 of").arg(shape.key).arg(kept)));
        qsizetype got = -1;
        if (kind == "history") {
            const auto page = run(f.api->fetchTranscriptionHistory(asked, 0));
            QVERIFY2(!page.error, qPrintable(describeError(page.error)));
            got = page.value->transcriptions.size();
        } else if (kind == "points") {
            const auto points = run(f.api->fetchDailyProductivity(asked));
            QVERIFY2(!points.error, qPrintable(describeError(points.error)));
            got = points.value->size();
        } else if (kind == "lists") {
            got = run(f.api->fetchLists()).value.value_or(QList<VantorixList>()).size();
        } else if (kind == "items") {
            got = run(f.api->fetchListItems("l")).value.value_or(QList<VantorixListItem>()).size();
        } else if (kind == "playbooks") {
            got = run(f.api->fetchPlaybooks()).value.value_or(QList<VantorixPlaybook>()).size();
        } else if (kind == "commands") {
            got = run(f.api->fetchVoiceCommands()).value.value_or(QList<VoiceCommand>()).size();
        } else if (kind == "tips") {
            const auto coach = run(f.api->fetchCoach());
            QVERIFY2(!coach.error, qPrintable(describeError(coach.error)));
            got = coach.value->tips.size();
        }
        QCOMPARE(got, qsizetype(kept));
    }

    // An answer past the byte bound is not read: the collection fails as a
    // whole (the page says so) instead of arriving cut.
    void answerPastTheByteBoundFailsWhole()
    {
        Fixture f;
        QVERIFY(f.started);
        f.signIn();
        const QByteArray record = R"({"id":"i","list_id":"l","content":"c","is_completed":false,"position":0,)"
                                  R"("created_at":"a","updated_at":"b"})";
        QByteArray records;
        records.reserve(APIService::kMostAnswerBytes + record.size() + 64);
        while (records.size() <= APIService::kMostAnswerBytes)
            records += (records.isEmpty() ? "" : ",") + record;
        f.answer("GET", "/vantorix/lists/l/items", 200, R"({"success":true,"count":1,"items":[)" + records + "]}",
                 QString(), 2);
        records = QByteArray();
        const auto items = run(f.api->fetchListItems("l"));
        QVERIFY(items.error);
        QVERIFY2(describeError(items.error).contains(QStringLiteral("larger than")),
                 qPrintable(describeError(items.error)));
    }

    void contactsUpload()
    {
        Fixture f;
        QVERIFY(f.started);
        f.signIn();
        ContactInfo a;
        a.firstName = " Ann ";
        a.phoneNumber = " +47 555 12 345\n";
        ContactInfo b;
        b.lastName = "Berg";
        b.organizationName = "Acme";
        b.phoneNumber = "555";
        ContactInfo none;
        none.firstName = "No phone";
        none.phoneNumber = " \n";
        const QString device = f.session.deviceID();
        const auto out = run(f.api->uploadContacts({a, b, none}, device));
        QVERIFY2(!out.error, qPrintable(describeError(out.error)));
        QCOMPARE(f.lastBody("POST", "/vantorix/contacts/batch-upload"),
                 QJsonObject({{"device_id", device},
                              {"contacts",
                               QJsonArray{QJsonObject{{"first_name", " Ann "}, {"phone_number", "+47 555 12 345"}},
                                          QJsonObject{{"first_name", ""},
                                                      {"phone_number", "555"},
                                                      {"last_name", "Berg"},
                                                      {"organization_name", "Acme"}}}}}));
        QCOMPARE(out.value->total, 2);
    }

    // A large address book goes up in batches, each a request of its own within the
    // time-out, and the answer adds their counts.
    void contactsUploadInBatches()
    {
        Fixture f;
        QVERIFY(f.started);
        f.signIn();
        const QList<ContactInfo> contacts = numberedContacts(1201);
        const auto out = run(f.api->uploadContacts(contacts));
        QVERIFY2(!out.error, qPrintable(describeError(out.error)));
        const auto posts = f.state().requestsTo("POST", "/vantorix/contacts/batch-upload");
        QCOMPARE(posts.size(), 3);
        QList<qsizetype> sizes;
        for (const auto &post : posts)
            sizes << QJsonDocument::fromJson(post.body).object().value("contacts").toArray().size();
        QCOMPARE(sizes, (QList<qsizetype>{500, 500, 201}));
        QVERIFY(out.value->success);
        QCOMPARE(out.value->uploaded, 1201);
        QCOMPARE(out.value->total, 1201);
    }

    // When a batch fails part way, the next upload of the set sends only the
    // batches the service did not take; the answer still counts the whole set.
    // Another set (or the same one after it went up whole) is sent in full.
    void contactsRetrySendsOnlyWhatWasNotTaken()
    {
        Fixture f;
        QVERIFY(f.started);
        f.signIn();
        const QList<ContactInfo> contacts = numberedContacts(1201);
        const QString path = QStringLiteral("/vantorix/contacts/batch-upload");
        devservice::FailureRule rule;
        rule.method = "POST";
        rule.path = path;
        rule.status = 500;
        rule.body = R"({"success":false,"error":"boom"})";
        rule.passFirst = 1;
        f.state().addFailure(rule);
        const auto first = run(f.api->uploadContacts(contacts));
        QVERIFY(first.error);
        QCOMPARE(f.count("POST", path), 2);

        const auto firstOf = [&](qsizetype post) {
            const QJsonArray sent = QJsonDocument::fromJson(f.state().requestsTo("POST", path).at(post).body)
                                        .object()
                                        .value("contacts")
                                        .toArray();
            return QPair<QString, qsizetype>(sent.first().toObject().value("first_name").toString(), sent.size());
        };
        const auto retry = run(f.api->uploadContacts(contacts));
        QVERIFY2(!retry.error, qPrintable(describeError(retry.error)));
        QCOMPARE(f.count("POST", path), 4);
        QCOMPARE(firstOf(2), (QPair<QString, qsizetype>("Person 500", 500)));
        QCOMPARE(firstOf(3), (QPair<QString, qsizetype>("Person 1000", 201)));
        QVERIFY(retry.value->success);
        QCOMPARE(retry.value->uploaded, 1201);
        QCOMPARE(retry.value->total, 1201);

        // Up whole: a forced sync of the same set sends it all again.
        const auto again = run(f.api->uploadContacts(contacts));
        QVERIFY(!again.error);
        QCOMPARE(f.count("POST", path), 7);
        QCOMPARE(firstOf(4), (QPair<QString, qsizetype>("Person 0", 500)));
    }

    // What the batch upload answers beside success: each failure reaches the
    // caller, and only a 401 is renewed and sent again.
    void contactsUploadFailures_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("posts");
        QTest::addColumn<bool>("fails");
        QTest::newRow("server error") << "500" << 1 << true;
        QTest::newRow("401, renewed, sent again") << "401" << 2 << false;
        QTest::newRow("stalled answer") << "stall" << 1 << true;
        QTest::newRow("2xx that is not JSON") << "html" << 1 << true;
        QTest::newRow("another device's identifier") << "device" << 2 << true;
    }
    void contactsUploadFailures()
    {
        QFETCH(QString, failure);
        QFETCH(int, posts);
        QFETCH(bool, fails);
        Fixture f;
        QVERIFY(f.started);
        const auto session = f.signIn();
        const QString path = QStringLiteral("/vantorix/contacts/batch-upload");
        QString device = f.session.deviceID();
        if (failure == "500") {
            f.answer("POST", path, 500, R"({"success":false,"error":"boom"})");
        } else if (failure == "401") {
            f.answer("POST", path, 401, R"({"error":"expired"})");
        } else if (failure == "stall") {
            devservice::FailureRule rule;
            rule.method = "POST";
            rule.path = path;
            rule.action = devservice::FailureAction::Stall;
            f.state().addFailure(rule);
        } else if (failure == "html") {
            devservice::FailureRule rule;
            rule.method = "POST";
            rule.path = path;
            rule.status = 200;
            rule.body = "<html>ok</html>";
            rule.contentType = "text/html";
            f.state().addFailure(rule);
        } else {
            device = QStringLiteral("vantorix_SOMEONE-ELSE");
        }
        ContactInfo a;
        a.firstName = "Ann";
        a.phoneNumber = "555";
        // A hand-driven clock for the request's deadline, which ends a stall.
        ManualClock clock;
        APIService api(f.services(clock),
                       APIService::Origins{f.service->apiBaseUrl().toString(), f.service->webBaseUrl().toString()});
        std::optional<bool> failed;
        auto task = uploadOutcome(api, {a}, device, &failed);
        QTRY_VERIFY(f.count("POST", path) >= 1);
        if (failure == "stall") {
            QTest::qWait(20);
            QVERIFY(!failed);
            clock.advance(APIService::kRequestTimeoutMs);
        }
        QTRY_VERIFY(failed.has_value());
        QCOMPARE(f.count("POST", path), posts);
        QCOMPARE(*failed, fails);
        // The stand-in keeps the contacts only when its route answered.
        QCOMPARE(f.state().data(session.userId).contacts.size(), fails ? 0 : 1);
    }
};

VANTORIX_TEST(FamiliesTest)
#include "tst_Families.moc"
