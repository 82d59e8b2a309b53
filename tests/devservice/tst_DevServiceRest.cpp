// One round trip per REST family with the exact envelopes, and the web proxy route.

#include "HttpProbe.h"
#include "devservice/DevService.h"
#include "devservice/Wav.h"
#include "devservice/transcription/TranscriptionSocket.h"
#include "support/TestRunner.h"

#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QImage>
#include <QTest>
#include <QTimeZone>
#include <QWebSocket>
#include <QtEndian>
#include <cmath>
#include <memory>

using devservice::DevService;

namespace {

QStringList keysOf(const QJsonObject &o)
{
    QStringList keys = o.keys();
    keys.sort();
    return keys;
}

QJsonObject field(const QJsonObject &o, const QString &key)
{
    return o.value(key).toObject();
}

QStringList sorted(QStringList keys)
{
    keys.sort();
    return keys;
}

// 0.5 s of 16 kHz mono audio (a constant low level).
QByteArray tinyWav()
{
    return devservice::wavFile(QByteArray(16000, '\x01'), 16000);
}

// 16 kHz samples whose 20 ms blocks name the digits by their tones (500 + 200·d Hz).
QByteArray toneSamples(const QString &digits, int rate = 16000)
{
    QByteArray pcm;
    for (const QChar digit : digits) {
        const double hz = 500.0 + 200.0 * digit.digitValue();
        for (int i = 0; i < rate / 50; ++i) {
            const auto v = qint16(8000.0 * std::sin(2.0 * M_PI * hz * i / rate));
            char b[2];
            qToLittleEndian(v, b);
            pcm.append(b, 2);
        }
    }
    return pcm;
}

// A multipart body with a device id and the audio file, and its content type.
QPair<QByteArray, QByteArray> uploadForm(const QByteArray &wav)
{
    const QByteArray boundary = "f0rm";
    const QByteArray body = "--" + boundary
        + "\r\nContent-Disposition: form-data; name=\"device_id\"\r\n\r\n"
          "vantorix_dev-1\r\n--"
        + boundary
        + "\r\nContent-Disposition: form-data; name=\"audio_file\"; filename=\"audio.wav\"\r\n"
          "Content-Type: audio/wav\r\n\r\n"
        + wav + "\r\n--" + boundary + "--\r\n";
    return {body, "multipart/form-data; boundary=" + boundary};
}

} // namespace

class DevServiceRestTest : public QObject {
    Q_OBJECT
    std::unique_ptr<DevService> service;
    devservice::Session session;
    HttpProbe http;

    QUrl api(const QString &path) const { return at(service->apiBaseUrl(), path); }
    QUrl web(const QString &path) const { return at(service->webBaseUrl(), path); }
    HttpResult call(const QByteArray &method, const QString &path, const QJsonObject &body = {})
    {
        return http.call(method, api(path), session.token, body);
    }

private Q_SLOTS:
    void init()
    {
        service = std::make_unique<DevService>();
        QVERIFY(service->start());
        session = service->signIn("ida@example.com", "vantorix_dev-1");
    }
    void cleanup() { service.reset(); }

    void listsAndItemsRoundTrip()
    {
        const HttpResult created = call("POST", "/vantorix/lists", {{"title", "Groceries"}});
        QCOMPARE(created.status, 201);
        QCOMPARE(keysOf(created.json()), sorted({"success", "list"}));
        const QJsonObject list = created.json().value("list").toObject();
        QCOMPARE(keysOf(list), sorted({"id", "title", "position", "item_count", "created_at", "updated_at"}));
        const QString listId = list.value("id").toString();

        const HttpResult item = call("POST", "/vantorix/lists/" + listId + "/items",
                                     {{"content", "Milk"}, {"notes", ""}});
        QCOMPARE(item.status, 201);
        const QJsonObject itemJson = item.json().value("item").toObject();
        QCOMPARE(keysOf(itemJson),
                 sorted({"id", "list_id", "content", "is_completed", "position", "notes", "created_at", "updated_at"}));
        QCOMPARE(itemJson.value("list_id").toString(), listId);
        QCOMPARE(itemJson.value("is_completed").toBool(), false);
        const QString itemPath = "/vantorix/lists/" + listId + "/items/" + itemJson.value("id").toString();

        const HttpResult toggled = call("PUT", itemPath, {{"is_completed", true}});
        QCOMPARE(toggled.status, 200);
        QCOMPARE(toggled.json().value("item").toObject().value("is_completed").toBool(), true);
        QCOMPARE(toggled.json().value("item").toObject().value("content").toString(), QString("Milk"));

        const HttpResult items = call("GET", "/vantorix/lists/" + listId + "/items");
        QCOMPARE(keysOf(items.json()), sorted({"success", "items", "count"}));
        QCOMPARE(items.json().value("count").toInt(), 1);

        const HttpResult renamed = call("PUT", "/vantorix/lists/" + listId, {{"color", "FF0000"}});
        QCOMPARE(renamed.json().value("list").toObject().value("title").toString(), QString("Groceries"));
        QCOMPARE(renamed.json().value("list").toObject().value("color").toString(), QString("FF0000"));

        const HttpResult lists = call("GET", "/vantorix/lists");
        QCOMPARE(keysOf(lists.json()), sorted({"success", "lists", "count"}));
        QCOMPARE(lists.json().value("lists").toArray().at(0).toObject().value("item_count").toInt(), 1);

        QCOMPARE(call("DELETE", itemPath).status, 200);
        QCOMPARE(call("DELETE", "/vantorix/lists/" + listId).status, 200);
        QCOMPARE(call("GET", "/vantorix/lists").json().value("count").toInt(), 0);
        const HttpResult gone = call("DELETE", "/vantorix/lists/" + listId);
        QCOMPARE(gone.status, 404);
        QCOMPARE(call("POST", "/vantorix/lists", {{"color", "00FF00"}}).status, 400);
    }

    void commandsRoundTrip()
    {
        const QJsonObject input{{"trigger_phrase", "open mail"},
                                {"match_mode", "exact"},
                                {"action_type", "open_app"},
                                {"icon_name", "envelope"},
                                {"icon_color", "#007AFF"},
                                {"is_enabled", true},
                                {"sort_order", 0}};
        const HttpResult created = call("POST", "/vantorix/commands", input);
        QCOMPARE(created.status, 201);
        QCOMPARE(keysOf(created.json()), sorted({"success", "command"}));
        const QJsonObject command = created.json().value("command").toObject();
        QCOMPARE(keysOf(command),
                 sorted({"id", "trigger_phrase", "match_mode", "action_type", "action_config", "icon_name",
                         "icon_color", "is_enabled", "sort_order"}));
        QCOMPARE(command.value("action_config").toObject(), QJsonObject());
        const QString path = "/vantorix/commands/" + command.value("id").toString();

        const HttpResult changed = call("PUT", path, {{"is_enabled", false}});
        QCOMPARE(changed.status, 200);
        QJsonObject expected = command;
        expected.insert("is_enabled", false);
        QCOMPARE(changed.json().value("command").toObject(), expected);

        const HttpResult run = call("POST", "/vantorix/commands/execute",
                                    {{"command_id", command.value("id")}, {"transcribed_text", "open mail"}});
        QCOMPARE(run.status, 200);
        QCOMPARE(keysOf(run.json()), sorted({"success", "result", "icon_name", "icon_color", "action_type"}));

        const HttpResult list = call("GET", "/vantorix/commands");
        QCOMPARE(keysOf(list.json()), sorted({"success", "commands", "count"}));
        QCOMPARE(list.json().value("commands").toArray().at(0).toObject(), expected);

        QCOMPARE(call("DELETE", path).status, 200);
        QCOMPARE(call("PUT", path, {{"is_enabled", true}}).status, 404);
        QJsonObject badConfig = input;
        badConfig.insert("action_config", QJsonObject{{"url", 5}});
        QCOMPARE(call("POST", "/vantorix/commands", badConfig).status, 400);
    }

    void commandBodiesAreChecked_data()
    {
        QTest::addColumn<QJsonObject>("config");
        QTest::addColumn<int>("createStatus");
        QTest::addColumn<int>("updateStatus");
        const auto chain = [](const QJsonArray &steps) {
            return QJsonObject{{"_actions", QString::fromUtf8(QJsonDocument(steps).toJson(QJsonDocument::Compact))}};
        };
        const QJsonObject step{{"id", "s1"}, {"action_type", "open_app"}, {"action_config", QJsonObject()}};
        QTest::newRow("an empty configuration: left out of a new one") << QJsonObject() << 400 << 200;
        QTest::newRow("a chain of steps") << chain({step, step}) << 201 << 200;
        QTest::newRow("a step without its id")
            << chain({QJsonObject{{"action_type", "x"}, {"action_config", QJsonObject()}}}) << 400 << 400;
        QTest::newRow("no list") << QJsonObject{{"_actions", "{}"}} << 400 << 400;
    }
    void commandBodiesAreChecked()
    {
        QFETCH(QJsonObject, config);
        QFETCH(int, createStatus);
        QFETCH(int, updateStatus);
        QJsonObject input{{"trigger_phrase", "go"}, {"match_mode", "exact"},   {"action_type", "open_app"},
                          {"icon_name", "bolt"},    {"icon_color", "#007AFF"}, {"is_enabled", true},
                          {"sort_order", 0}};
        const QString id =
            call("POST", "/vantorix/commands", input).json().value("command").toObject().value("id").toString();
        input.insert("action_config", config);
        QCOMPARE(call("POST", "/vantorix/commands", input).status, createStatus);
        QCOMPARE(call("PUT", "/vantorix/commands/" + id, {{"action_config", config}}).status, updateStatus);
    }

    void theCatalogueFollowsItsControl()
    {
        const QJsonArray actions{QJsonObject{{"id", "mute"}, {"name", "Mute"}, {"icon_color", "not a colour"}}};
        QCOMPARE(http.call("POST", api("/__control/actions"), QString(), {{"actions", actions}}).status, 200);
        QCOMPARE(call("GET", "/vantorix/commands/actions").json().value("actions").toArray(), actions);
        QCOMPARE(http.call("POST", api("/__control/actions"), QString(), {{"actions", "none"}}).status, 400);
    }

    void wordsRoundTrip()
    {
        const HttpResult created = call("POST", "/vantorix/words", {{"word", "Vantorix"}, {"definition", ""}});
        QCOMPARE(created.status, 201);
        const QJsonObject entry = created.json().value("word").toObject();
        QCOMPARE(keysOf(entry), sorted({"id", "word", "definition", "created_at", "updated_at"}));
        const QString path = "/vantorix/words/" + entry.value("id").toString();

        const HttpResult changed = call("PUT", path,
                                        {{"word", "Vantorix"}, {"definition", "the app"}, {"shortcut", "vx"}});
        QCOMPARE(changed.json().value("word").toObject().value("shortcut").toString(), QString("vx"));
        // A change without a shortcut drops it: the body is the whole entry.
        const HttpResult cleared = call("PUT", path, {{"word", "Vantorix"}, {"definition", "the app"}});
        QVERIFY(!cleared.json().value("word").toObject().contains("shortcut"));

        const HttpResult list = call("GET", "/vantorix/words");
        QCOMPARE(keysOf(list.json()), sorted({"success", "entries", "count"}));
        QCOMPARE(list.json().value("count").toInt(), 1);
        QCOMPARE(call("DELETE", path).status, 200);
        QCOMPARE(call("DELETE", path).status, 404);
    }

    void playbooksRoundTrip()
    {
        const HttpResult created = call("POST", "/vantorix/playbooks", {{"name", "Replies"}});
        QCOMPARE(created.status, 201);
        const QJsonObject playbook = created.json().value("playbook").toObject();
        QCOMPARE(keysOf(playbook), sorted({"id", "name", "example_count", "examples", "created_at", "updated_at"}));
        const QString path = "/vantorix/playbooks/" + playbook.value("id").toString();

        const HttpResult example = call("POST", path + "/examples", {{"input", ""}, {"output", ""}});
        QCOMPARE(example.status, 201);
        QCOMPARE(keysOf(example.json().value("example").toObject()),
                 sorted({"id", "playbook_id", "input", "output", "position", "created_at"}));
        const QString examplePath = path + "/examples/" + field(example.json(), "example").value("id").toString();
        QCOMPARE(field(call("PUT", examplePath, {{"input", "hi"}}).json(), "example").value("output").toString(),
                 QString(""));

        const HttpResult updated = call("PUT", path, {{"trigger_phrases", QJsonArray{"reply", "answer"}}});
        QCOMPARE(field(updated.json(), "playbook").value("trigger_phrases").toArray(), (QJsonArray{"reply", "answer"}));
        QCOMPARE(field(call("GET", path).json(), "playbook").value("examples").toArray().size(), 1);
        const QJsonObject listed =
            call("GET", "/vantorix/playbooks").json().value("playbooks").toArray().at(0).toObject();
        QCOMPARE(listed.value("example_count").toInt(), 1);
        QVERIFY(!listed.contains("examples"));

        QCOMPARE(call("DELETE", examplePath).status, 200);
        QCOMPARE(call("DELETE", path).status, 200);
        QCOMPARE(call("GET", path).status, 404);
    }

    void playbookBodiesLeaveOutWhatIsNotSet_data()
    {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("updateStatus"); // the same body without "name" as an update
        QTest::newRow("empty description") << QJsonObject{{"name", "A"}, {"description", ""}} << 400;
        QTest::newRow("null system prompt") << QJsonObject{{"name", "A"}, {"system_prompt", QJsonValue()}} << 400;
        QTest::newRow("empty phrases") << QJsonObject{{"name", "A"}, {"trigger_phrases", QJsonArray()}} << 400;
        QTest::newRow("no name on create, an update may") << QJsonObject{{"description", "d"}} << 200;
    }
    void playbookBodiesLeaveOutWhatIsNotSet()
    {
        QFETCH(QJsonObject, body);
        QFETCH(int, updateStatus);
        QCOMPARE(call("POST", "/vantorix/playbooks", body).status, 400);
        const QString id =
            field(call("POST", "/vantorix/playbooks", {{"name", "A"}}).json(), "playbook").value("id").toString();
        body.remove("name");
        QCOMPARE(call("PUT", "/vantorix/playbooks/" + id, body).status, updateStatus);
        QCOMPARE(call("GET", "/vantorix/playbooks").json().value("count").toInt(), 1);
    }

    void playbookAnswersFollowTheirControl()
    {
        const QString id =
            field(call("POST", "/vantorix/playbooks", {{"name", "A"}}).json(), "playbook").value("id").toString();
        QCOMPARE(http.call("POST", api("/__control/playbook-answers"), QString(),
                           {{"without_counts", true}, {"updated_at", "2999-01-01T00:00:00Z"}})
                     .status,
                 200);
        const QJsonObject listed =
            call("GET", "/vantorix/playbooks").json().value("playbooks").toArray().at(0).toObject();
        QVERIFY(!listed.contains("example_count"));
        const QJsonObject one = field(call("GET", "/vantorix/playbooks/" + id).json(), "playbook");
        QVERIFY(!one.contains("examples"));
        QCOMPARE(one.value("updated_at").toString(), QString("2999-01-01T00:00:00Z"));
        QCOMPARE(http.call("POST", api("/__control/playbook-answers"), QString(), {{"without_counts", false}}).status,
                 200);
        const QJsonObject again = field(call("GET", "/vantorix/playbooks/" + id).json(), "playbook");
        QCOMPARE(again.value("example_count").toInt(), 0);
        QVERIFY(again.value("updated_at").toString() != QString("2999-01-01T00:00:00Z"));
    }

    void timeSessionsRoundTrip()
    {
        QCOMPARE(call("PUT", "/vantorix/time/settings", {{"enabled", true}}).json().value("enabled").toBool(), true);
        const QDate today = QDate::currentDate();
        auto iso = [&](int h, int m) {
            return QDateTime(today, QTime(h, m), QTimeZone::utc()).toString(Qt::ISODateWithMs);
        };
        const QJsonObject upload{
            {"tz", "UTC"},
            {"sessions",
             QJsonArray{QJsonObject{{"app", "Mail"}, {"start", iso(9, 0)}, {"end", iso(9, 30)}, {"title", "Inbox"}},
                        QJsonObject{{"app", "Editor"}, {"start", iso(10, 0)}, {"end", iso(11, 0)}}}}};
        const HttpResult stored = call("POST", "/vantorix/time/sessions", upload);
        QCOMPARE(stored.json(), (QJsonObject{{"stored", 2}, {"recording", true}, {"titles", false}}));

        const QString day = today.toString(Qt::ISODate);
        const QJsonObject dayJson = call("GET", "/vantorix/time/day?day=" + day).json();
        QCOMPARE(dayJson.value("active_seconds").toInt(), 5400);
        const QJsonObject first = dayJson.value("blocks").toArray().at(0).toObject();
        // Titles are dropped while the user has them off.
        QCOMPARE(first, (QJsonObject{{"s", 9 * 3600}, {"e", 9 * 3600 + 1800}, {"app", "Mail"}}));

        const QJsonObject range =
            call("GET", "/vantorix/time/range?from=" + today.addDays(-1).toString(Qt::ISODate) + "&to=" + day).json();
        QCOMPARE(keysOf(range),
                 sorted({"from", "to", "active_seconds", "days", "apps", "tasks", "wasted", "categories", "building"}));
        QCOMPARE(range.value("days").toArray().size(), 2);
        QCOMPARE(range.value("apps").toArray().at(0).toObject(), (QJsonObject{{"app", "Editor"}, {"seconds", 3600}}));

        QCOMPARE(call("DELETE", "/vantorix/time/data").status, 200);
        QCOMPARE(call("GET", "/vantorix/time/day?day=" + day).json().value("active_seconds").toInt(), 0);
        QCOMPARE(call("GET", "/vantorix/time/range?from=2026-3-1&to=" + day).status, 400);

        // One change at a time.
        QCOMPARE(call("PUT", "/vantorix/time/settings", {{"enabled", true}, {"titles", true}}).status, 400);
        // The harness's switches, requests and "building" answers.
        const QJsonObject control = call("POST", "/__control/time",
                                         {{"email", "ida@example.com"},
                                          {"recording", false},
                                          {"requests", QJsonArray{QJsonObject{{"company_id", "c1"}}}},
                                          {"building", 1}})
                                        .json();
        QCOMPARE(control.value("enabled").toBool(), false);
        QCOMPARE(call("GET", "/vantorix/time/settings").json().value("requests").toArray().size(), 1);
        QCOMPARE(call("GET", "/vantorix/time/day?day=" + day).json().value("building").toBool(), true);
        QCOMPARE(call("GET", "/vantorix/time/day?day=" + day).json().value("building").toBool(), false);
    }

    void transcriptionRoundTrip()
    {
        service->state().scriptTranscription("buy some milk");
        QHttpMultiPart form(QHttpMultiPart::FormDataType);
        auto field = [&](const QByteArray &name, const QByteArray &value) {
            QHttpPart part;
            part.setHeader(QNetworkRequest::ContentDispositionHeader, "form-data; name=\"" + name + "\"");
            part.setBody(value);
            form.append(part);
        };
        field("device_id", "vantorix_dev-1");
        field("request_id", "8F0C6A2E-1111-2222-3333-444455556666");
        field("model", "microsoft/mai-transcribe-2");
        QHttpPart audio;
        audio.setHeader(QNetworkRequest::ContentDispositionHeader,
                        "form-data; name=\"audio_file\"; filename=\"audio.wav\"");
        audio.setHeader(QNetworkRequest::ContentTypeHeader, "audio/wav");
        audio.setBody(tinyWav());
        form.append(audio);
        QNetworkAccessManager nam;
        QNetworkRequest request(api("/vantorix/transcribe"));
        request.setRawHeader("Authorization", "Bearer " + session.token.toUtf8());
        QNetworkReply *reply = nam.post(request, &form);
        QSignalSpy done(reply, &QNetworkReply::finished);
        QVERIFY(done.wait(5000));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
        reply->deleteLater();
        QCOMPARE(answer.value("text").toString(), QString("buy some milk"));
        const auto seen = service->state().requestsTo("POST", "/vantorix/transcribe");
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].formFields.value("model"), QString("microsoft/mai-transcribe-2"));
        QCOMPARE(seen[0].formFile, tinyWav());

        const HttpResult history = call("GET",
                                        "/vantorix/transcriptions/history/" + session.userId + "?limit=10&offset=0");
        QCOMPARE(history.status, 200);
        QCOMPARE(keysOf(history.json()),
                 sorted({"success", "transcriptions", "count", "limit", "offset", "platform_filter"}));
        const QJsonObject item = history.json().value("transcriptions").toArray().at(0).toObject();
        QCOMPARE(item.value("result").toString(), QString("buy some milk"));
        QCOMPARE(item.value("word_count").toInt(), 3);
        QCOMPARE(item.value("duration").toDouble(), 0.5);
        const QString id = item.value("id").toString();
        QCOMPARE(call("GET", "/vantorix/transcriptions/history/someone-else").status, 403);

        // The statistics count the stored dictation.
        QCOMPARE(call("GET", "/vantorix/dashboard/stats").json().value("total_words").toInt(), 3);
        const QJsonObject daily = call("GET", "/vantorix/analytics/daily?days=2").json();
        QCOMPARE(daily.value("points").toArray().size(), 2);
        QCOMPARE(daily.value("points").toArray().last().toObject().value("words").toInt(), 3);
        QCOMPARE(daily.value("apps").toArray(), (QJsonArray{QJsonObject{{"words", 3}, {"takes", 1}}}));

        const QUrl audioUrl(
            call("GET", "/vantorix/transcriptions/" + id + "/audio-url").json().value("url").toString());
        QCOMPARE(http.send("GET", audioUrl).body, tinyWav()); // no bearer: the address carries its secret
        QUrl forged = audioUrl;
        forged.setQuery("sig=0");
        QCOMPARE(http.send("GET", forged).status, 404);

        QCOMPARE(call("DELETE", "/vantorix/transcriptions/" + id).status, 200);
        const HttpResult again = call("DELETE", "/vantorix/transcriptions/" + id);
        QCOMPARE(again.status, 404);
        QCOMPARE(again.json().value("error").toString(), QString("Transcription not found"));
    }

    // An uploaded take is heard as a streamed one: the socket's transcriber
    // answers both routes, and without it the scripted text answers.
    void uploadIsHeardLikeAStreamedTake()
    {
        const QString digits = QStringLiteral("3141592653");
        const QByteArray pcm = toneSamples(digits);
        const auto [form, contentType] = uploadForm(devservice::wavFile(pcm, 16000));
        const HttpProbe::Headers headers{{"Authorization", "Bearer " + session.token.toUtf8()},
                                         {"Content-Type", contentType}};

        service->state().scriptTranscription("scripted");
        QCOMPARE(http.send("POST", api("/vantorix/transcribe"), form, headers).json().value("text").toString(),
                 QString("scripted"));

        auto *socket = devservice::TranscriptionSocketServer::install(*service);
        socket->transcriber = devservice::TranscriptionSocketServer::Transcriber::ToneDigits;
        const HttpResult uploaded = http.send("POST", api("/vantorix/transcribe"), form, headers);
        QCOMPARE(uploaded.status, 200);
        QCOMPARE(uploaded.json().value("text").toString(), digits);

        QUrl url = service->apiBaseUrl();
        url.setScheme("ws");
        url.setPath("/vantorix");
        QNetworkRequest upgrade(url);
        upgrade.setRawHeader("Authorization", "Bearer " + session.token.toUtf8());
        QWebSocket ws;
        QStringList heard;
        connect(&ws, &QWebSocket::textMessageReceived, this, [&](const QString &t) { heard << t; });
        ws.open(upgrade);
        QTRY_VERIFY(heard.contains(R"({"type":"connected"})"));
        ws.sendTextMessage(R"({"type":"start"})");
        QTRY_VERIFY(heard.contains(R"({"type":"recording_started"})"));
        for (qsizetype at = 0; at < pcm.size(); at += 640)
            ws.sendBinaryMessage(pcm.mid(at, 640));
        ws.sendTextMessage(R"({"type":"stop","request_id":"r1"})");
        QTRY_COMPARE(socket->takes().size(), 1);
        QTRY_VERIFY(socket->takes().first().answered);
        QCOMPARE(socket->takes().first().answer, digits);

        // A file at another rate (the program records at 24 or 48 kHz) is
        // heard at the socket's 16 kHz; one that is not 16-bit mono PCM (here
        // stereo) is not heard.
        const auto send = [&](const QByteArray &wav) {
            const auto [body, type] = uploadForm(wav);
            return http.send("POST", api("/vantorix/transcribe"), body,
                             {{"Authorization", "Bearer " + session.token.toUtf8()}, {"Content-Type", type}});
        };
        for (int rate : {24000, 48000}) {
            const HttpResult heardAtRate = send(devservice::wavFile(toneSamples(digits, rate), quint32(rate)));
            QCOMPARE(heardAtRate.status, 200);
            QCOMPARE(heardAtRate.json().value("text").toString(), digits);
        }
        QByteArray stereo = devservice::wavFile(pcm, 16000);
        stereo[22] = 2; // the format chunk's channel count
        const HttpResult unheard = send(stereo);
        QCOMPARE(unheard.status, 200);
        QCOMPARE(unheard.json().value("text").toString(), QString());
    }

    void readEnvelopes_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("runtime config") << "/vantorix/runtime-config"
                                        << QStringList{"audio_quality_preset",
                                                       "server_audio_compression",
                                                       "default_transcription_model",
                                                       "default_chat_model",
                                                       "updated_at",
                                                       "version"};
        QTest::newRow("contexts") << "/vantorix/contexts"
                                  << QStringList{"workspaces", "companies", "active_company_id"};
        QTest::newRow("usage") << "/vantorix/user/vantorix_dev-1/status"
                               << QStringList{"transcriptions_used", "words_used",  "words_remaining",
                                              "usage_unit",          "usage_limit", "is_premium"};
        QTest::newRow("subscription") << "/vantorix/subscription" << QStringList{"plan", "managed_by", "can_purchase"};
        QTest::newRow("plans") << "/vantorix/plans" << QStringList{"plans"};
        QTest::newRow("dashboard") << "/vantorix/dashboard/stats"
                                   << QStringList{"success",          "total_words",        "monthly_words",
                                                  "total_time_saved", "monthly_time_saved", "dictionary_count"};
        QTest::newRow("daily") << "/vantorix/analytics/daily?days=3" << QStringList{"success", "points", "apps"};
        QTest::newRow("coach") << "/vantorix/coach" << QStringList{"enabled", "tips", "source_count", "building"};
        QTest::newRow("time settings") << "/vantorix/time/settings"
                                       << QStringList{"enabled", "titles", "shared_with", "requests", "admin_of"};
        QTest::newRow("catalogue") << "/vantorix/commands/actions" << QStringList{"success", "actions", "count"};
    }
    void readEnvelopes()
    {
        QFETCH(QString, path);
        QFETCH(QStringList, keys);
        const HttpResult r = call("GET", path);
        QCOMPARE(r.status, 200);
        QCOMPARE(keysOf(r.json()), sorted(keys));
    }

    void profileAndCoachWrites()
    {
        const HttpResult wpm = call("PUT", "/vantorix/user/me", {{"tested_typing_wpm", 72}});
        QCOMPARE(wpm.json().value("tested_typing_wpm").toInt(), 72);
        QCOMPARE(call("GET", "/vantorix/dashboard/stats").json().value("tested_typing_wpm").toInt(), 72);
        QCOMPARE(call("PUT", "/vantorix/user/me", {{"tested_typing_wpm", 0}}).status, 400);

        const HttpResult off = call("PUT", "/vantorix/coach", {{"enabled", false}});
        QCOMPARE(off.json().value("enabled").toBool(), false);
        const HttpResult rebuilt = call("POST", "/vantorix/coach/rebuild");
        QVERIFY(rebuilt.json().value("built_at").isString());
        QCOMPARE(keysOf(rebuilt.json().value("stats").toObject()),
                 sorted({"days", "takes", "words", "ai_prompts", "apps"}));

        QCOMPARE(call("DELETE", "/vantorix/account", {{"confirm", "someone@else.com"}}).status, 400);
        const HttpResult deleted = call("DELETE", "/vantorix/account", {{"confirm", "ida@example.com"}});
        QCOMPARE(deleted.json(), (QJsonObject{{"success", true}, {"account", "deleted"}}));
        QCOMPARE(call("GET", "/vantorix/user/me").status, 401);
    }

    void webProxyServesReads()
    {
        call("POST", "/vantorix/lists", {{"title", "Books"}});
        const HttpResult node = call("GET", "/vantorix/lists");
        const HttpResult proxied = http.call("GET", web("/api/vantorix/lists"), session.token);
        QCOMPARE(proxied.status, 200);
        QCOMPARE(proxied.body, node.body);
        QCOMPARE(service->state().requests().last().origin, QString("web"));

        const HttpResult head = http.call("HEAD", web("/api/vantorix/lists"), session.token);
        QCOMPARE(head.status, 200);
        QVERIFY(head.body.isEmpty());
        QCOMPARE(head.header("Content-Length").toInt(), node.body.size());

        QCOMPARE(http.call("POST", web("/api/vantorix/lists"), session.token, {{"title", "x"}}).status, 405);
        QCOMPARE(http.call("GET", web("/api/vantorix/lists"), {}).status, 401);
        QCOMPARE(http.call("GET", web("/vantorix/lists"), session.token).status, 404);
    }

    // The web origin's avatar pictures need no token: a WebP per seed.
    void avatarPicturesNeedNoToken()
    {
        const HttpResult nova = http.call("GET", web("/api/avatar/nova.webp"), {});
        QCOMPARE(nova.status, 200);
        QCOMPARE(nova.header("Content-Type"), QByteArray("image/webp"));
        QImage picture;
        QVERIFY(picture.loadFromData(nova.body, "WEBP"));
        QCOMPARE(picture.size(), QSize(32, 32));
        QCOMPARE(http.call("GET", web("/api/avatar/nova.webp"), {}).body, nova.body);
        QVERIFY(http.call("GET", web("/api/avatar/ada%20lovelace.webp"), {}).body != nova.body);
        QCOMPARE(http.call("GET", web("/api/avatar/nova.png"), {}).status, 404);
    }
};

VANTORIX_TEST(DevServiceRestTest)
#include "tst_DevServiceRest.moc"
