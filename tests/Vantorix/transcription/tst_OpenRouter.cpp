// Direct OpenRouter transcription: the custom model list, the key in the secret
// store, the request, the answer texts and the retry rules, and the whole road
// against the OpenRouter stand-in.
#include "TranscriptionFixtures.h"
#include "support/LoopbackListener.h"
#include "support/TestRunner.h"

#include "devservice/openrouter/OpenRouterStandIn.h"
#include "transcription/OpenRouterCustomModels.h"
#include "transcription/OpenRouterTranscription.h"
#include "transcription/TranscriptionSettings.h"

#include "foundation/StrictJson.h"

#include "platform/NotificationCenter.h"
#include <QNetworkAccessManager>
#include <QTest>
#include <QTimeZone>

#include <QCoroTask>

using namespace OpenRouterTranscription;
namespace Custom = OpenRouterCustomModels;
using devservice::OpenRouterStandIn;

namespace {

template<class F>
QString failureOf(F &&f)
{
    try {
        f();
    } catch (const Failure &e) {
        return e.message();
    }
    return QStringLiteral("<no failure>");
}

template<class T>
QString failureOfTask(QCoro::Task<T> task)
{
    QString result;
    auto run = [](QCoro::Task<T> t, QString *out) -> QCoro::Task<void> {
        try {
            co_await std::move(t);
            *out = QStringLiteral("<no failure>");
        } catch (const Failure &e) {
            *out = e.message();
        } catch (const json::DecodingError &e) {
            *out = QStringLiteral("decoding: ") + e.message();
        }
    };
    if (!finishTask(run(std::move(task), &result)))
        return QStringLiteral("<timed out>");
    return result;
}

void pointAt(TestEnvironment &env, const OpenRouterStandIn &standIn)
{
    env.settings().setString(transcriptionsettings::kOpenRouterOrigin.name, standIn.origin().toString());
}

} // namespace

class TestOpenRouter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void customListKeepsOnlyValidEntries();
    void addReplacesAndRemoveAlwaysSaves();
    void keyLivesOnlyInSecretStore();
    void requestChecks_data();
    void requestChecks();
    void requestBody();
    void answerTexts_data();
    void answerTexts();
    void retryDelays_data();
    void retryDelays();
    void modelMapping();
    void originMustBeSecureOrLoopback();
    void keyCheckAgainstStandIn();
    void modelCheckAgainstStandIn_data();
    void modelCheckAgainstStandIn();
    void transcriptionRetriesBusyAnswers_data();
    void transcriptionRetriesBusyAnswers();
    void transcriptionStopsWhenCancelled_data();
    void transcriptionStopsWhenCancelled();
    void redirectsAreNotFollowed();
    void trickledAnswerEndsAtTheDeadline();
};

void TestOpenRouter::customListKeepsOnlyValidEntries()
{
    TestEnvironment env;
    UserDefaults &d = env.settings();
    d.setString(transcriptionsettings::kCustomOpenRouterModels.name,
                R"([{"id":"qwen/qwen3-asr-1.7b","name":"Qwen"},{"id":"noslash","name":"Bad"},)"
                R"({"id":"a/b","name":""},{"id":"qwen/qwen3-asr-1.7b","name":"Again"},)"
                R"({"id":"x/y:free/z","name":"XY","extra":1}])");
    QCOMPARE(Custom::load(d), (QList<Custom::Entry>{{"qwen/qwen3-asr-1.7b", "Qwen"}, {"x/y:free/z", "XY"}}));

    d.setString(transcriptionsettings::kCustomOpenRouterModels.name, R"({"id":"a/b"})");
    QVERIFY(Custom::load(d).isEmpty());
    QCOMPARE(d.string(transcriptionsettings::kCustomOpenRouterModels.name).value(),
             QString(R"({"id":"a/b"})")); // left as stored
}

void TestOpenRouter::addReplacesAndRemoveAlwaysSaves()
{
    TestEnvironment env;
    UserDefaults &d = env.settings();
    int posted = 0;
    QObject context;
    env.notifications.observe(Custom::didChangeNotification, &context, [&] { ++posted; });
    Custom::add("a/one", "One", d, env.notifications);
    Custom::add("b/two", "Two", d, env.notifications);
    Custom::add("a/one", "One again", d, env.notifications);
    QCOMPARE(Custom::load(d), (QList<Custom::Entry>{{"b/two", "Two"}, {"a/one", "One again"}}));
    QCOMPARE(posted, 3);
    QCOMPARE(failureOf([&] { Custom::add(" a/one", "x", d, env.notifications); }),
             QString("Enter a model ID such as provider/model-name."));
    QCOMPARE(failureOf([&] { Custom::add("a/one", "", d, env.notifications); }),
             QString("Enter a model ID such as provider/model-name."));
    QCOMPARE(posted, 3);
    Custom::remove("not/listed", d, env.notifications);
    QCOMPARE(posted, 4);
    Custom::remove("b/two", d, env.notifications);
    QCOMPARE(Custom::load(d), (QList<Custom::Entry>{{"a/one", "One again"}}));
}

void TestOpenRouter::keyLivesOnlyInSecretStore()
{
    TestEnvironment env;
    UserDefaults &d = env.settings();
    QCOMPARE(failureOf([&] { saveKey(env.secrets, "   "); }), QString("Enter a valid OpenRouter key."));
    QVERIFY(!loadKey(env.secrets));
    saveKey(env.secrets, "  sk-or-secret \n");
    QCOMPARE(loadKey(env.secrets).value(), QString("sk-or-secret"));
    saveKey(env.secrets, "sk-or-second");
    QCOMPARE(loadKey(env.secrets).value(), QString("sk-or-second"));
    QCOMPARE(env.secrets.itemCount(), 1);
    for (const QString &key : d.keys())
        QVERIFY2(!d.object(key).toString().contains("sk-or"), qPrintable(key));

    d.setBool(transcriptionsettings::kOpenRouterDirectEnabled.name, true);
    deleteKey(env.secrets, env.settings());
    QVERIFY(!loadKey(env.secrets));
    QCOMPARE(d.boolValue(transcriptionsettings::kOpenRouterDirectEnabled.name), false);
    d.setBool(transcriptionsettings::kOpenRouterDirectEnabled.name, true);
    deleteKey(env.secrets, env.settings()); // nothing left to delete still succeeds
    QCOMPARE(d.boolValue(transcriptionsettings::kOpenRouterDirectEnabled.name), false);

    env.secrets.setFailing(true);
    QCOMPARE(failureOf([&] { saveKey(env.secrets, "sk-or-x"); }),
             QString("Could not save the key in Keychain (-25293)."));
    QCOMPARE(failureOf([&] { deleteKey(env.secrets, env.settings()); }),
             QString("Could not remove the key from Keychain (-25293)."));
}

void TestOpenRouter::requestChecks_data()
{
    QTest::addColumn<QByteArray>("audio");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("failure");
    QTest::newRow("empty audio wins over a missing key") << QByteArray() << "openai/gpt-transcribe"
                                                         << ""
                                                         << "No audio was recorded.";
    QTest::newRow("key with a line feed") << QByteArray("RIFF") << "openai/gpt-transcribe"
                                          << "sk\n"
                                          << "Save your OpenRouter key in Settings first.";
    QTest::newRow("unknown model") << QByteArray("RIFF") << "someone/else"
                                   << "sk"
                                   << "Add this transcription model in OpenRouter settings first.";
    QTest::newRow("saved custom model") << QByteArray("RIFF") << "qwen/qwen3-asr-1.7b"
                                        << "sk"
                                        << "";
}

void TestOpenRouter::requestChecks()
{
    QFETCH(QByteArray, audio);
    QFETCH(QString, model);
    QFETCH(QString, key);
    QFETCH(QString, failure);
    TestEnvironment env;
    Custom::add("qwen/qwen3-asr-1.7b", "Qwen", env.settings(), env.notifications);
    if (failure.isEmpty())
        QCOMPARE(makeRequest(env.settings(), audio, model, "de", key).request.url().path(),
                 QString("/api/v1/audio/transcriptions"));
    else
        QCOMPARE(failureOf([&] { makeRequest(env.settings(), audio, model, "de", key); }), failure);
}

void TestOpenRouter::requestBody()
{
    TestEnvironment env;
    const QByteArray wav("RIFF\x00\x01WAVE", 10);
    const Request r = makeRequest(env.settings(), wav, "openai/gpt-transcribe", "auto", "sk-1");
    QVERIFY(r.boundary.startsWith("Vantorix-"));
    QCOMPARE(r.request.rawHeader("Content-Type"), "multipart/form-data; boundary=" + r.boundary.toUtf8());
    QCOMPARE(r.request.rawHeader("Authorization"), QByteArray("Bearer sk-1"));
    QCOMPARE(r.request.rawHeader("X-OpenRouter-Title"), QByteArray("Vantorix for Linux"));
    const QByteArray b = r.boundary.toUtf8();
    const QByteArray expected = "--" + b
        + "\r\nContent-Disposition: form-data; name=\"model\"\r\n\r\nopenai/gpt-transcribe\r\n"
          "--"
        + b
        + "\r\nContent-Disposition: form-data; name=\"response_format\"\r\n\r\njson\r\n"
          "--"
        + b
        + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"recording.wav\"\r\n"
          "Content-Type: audio/wav\r\n\r\n"
        + wav + "\r\n--" + b + "--\r\n";
    QCOMPARE(r.body, expected); // "auto": no language field
    QVERIFY(makeRequest(env.settings(), wav, "openai/gpt-transcribe", "de", "sk-1")
                .body.contains("name=\"language\"\r\n\r\nde\r\n"));
}

void TestOpenRouter::answerTexts_data()
{
    QTest::addColumn<int>("status"); // 0: no HTTP response
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("result");
    QTest::newRow("text trimmed") << 200 << QByteArray(R"({"text":"  word\n"})") << "word";
    QTest::newRow("no text member") << 200 << QByteArray(R"({"transcript":"x"})")
                                    << "OpenRouter returned an invalid transcript.";
    QTest::newRow("not json") << 201 << QByteArray("<html>") << "OpenRouter returned an invalid transcript.";
    QTest::newRow("no response") << 0 << QByteArray() << "OpenRouter did not return a response.";
    QTest::newRow("403") << 403 << QByteArray()
                         << "OpenRouter rejected this key. Check the key and its permissions in Settings.";
    QTest::newRow("402") << 402 << QByteArray() << "Your OpenRouter account needs credits.";
    QTest::newRow("504") << 504 << QByteArray() << "OpenRouter is still busy. Please try Groq or another model.";
    QTest::newRow("500") << 500 << QByteArray() << "OpenRouter transcription failed (HTTP 500).";
    QTest::newRow("404") << 404 << QByteArray() << "OpenRouter transcription failed (HTTP 404).";
}

void TestOpenRouter::answerTexts()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, result);
    const std::optional<int> s = status ? std::optional<int>(status) : std::nullopt;
    QString got;
    try {
        got = transcript(body, s);
    } catch (const Failure &f) {
        got = f.message();
    }
    QCOMPARE(got, result);
}

void TestOpenRouter::retryDelays_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("retryAfter"); // "-": no header
    QTest::addColumn<int>("attempt");
    QTest::addColumn<double>("delay"); // < -99: none
    const double none = -100;
    QTest::newRow("503 no header, attempt 0") << 503 << QByteArray("-") << 0 << 0.75;
    QTest::newRow("503 no header, attempt 1") << 503 << QByteArray("-") << 1 << 1.5;
    QTest::newRow("503 attempt 2") << 503 << QByteArray("-") << 2 << none;
    QTest::newRow("401 never") << 401 << QByteArray("-") << 0 << none;
    QTest::newRow("501 never") << 501 << QByteArray("-") << 0 << none;
    QTest::newRow("Retry-After 8") << 429 << QByteArray("8") << 0 << 8.0;
    QTest::newRow("Retry-After 8.5") << 429 << QByteArray("8.5") << 0 << none;
    QTest::newRow("Retry-After -2") << 500 << QByteArray("-2") << 0 << 0.0;
    QTest::newRow("Retry-After leading space") << 502 << QByteArray(" 3") << 1 << 1.5;
    QTest::newRow("Retry-After garbage") << 502 << QByteArray("soon") << 0 << 0.75;
    QTest::newRow("Retry-After date +5 s") << 503 << QByteArray("Thu, 01 Jan 2026 09:00:05 GMT") << 0 << 5.0;
    QTest::newRow("Retry-After date +60 s") << 503 << QByteArray("Thu, 01 Jan 2026 09:01:00 GMT") << 0 << none;
    QTest::newRow("Retry-After inf") << 503 << QByteArray("inf") << 0 << none;
}

void TestOpenRouter::retryDelays()
{
    QFETCH(int, status);
    QFETCH(QByteArray, retryAfter);
    QFETCH(int, attempt);
    QFETCH(double, delay);
    const QDateTime now(QDate(2026, 1, 1), QTime(9, 0), QTimeZone::utc());
    const auto header = retryAfter == "-" ? std::nullopt : std::optional<QByteArray>(retryAfter);
    const auto got = retryDelay(status, header, attempt, now);
    if (delay < -99)
        QVERIFY2(!got, got ? qPrintable(QString::number(*got)) : "");
    else
        QCOMPARE(got.value_or(-1), delay);
}

void TestOpenRouter::modelMapping()
{
    TestEnvironment env;
    Custom::add("qwen/qwen3-asr-1.7b", "Qwen", env.settings(), env.notifications);
    QCOMPARE(modelID("gpt4o-mini-transcribe", env.settings()).value(), QString("openai/gpt-4o-mini-transcribe"));
    QCOMPARE(modelID("microsoft/mai-transcribe-2", env.settings()).value(), QString("microsoft/mai-transcribe-2"));
    QCOMPARE(modelID("qwen/qwen3-asr-1.7b", env.settings()).value(), QString("qwen/qwen3-asr-1.7b"));
    QVERIFY(!modelID("groq-whisper-v3-turbo", env.settings()));
}

void TestOpenRouter::originMustBeSecureOrLoopback()
{
    TestEnvironment env;
    UserDefaults &d = env.settings();
    d.setString(transcriptionsettings::kOpenRouterOrigin.name, "http://openrouter.example.com");
    QCOMPARE(origin(env.settings()), defaultOrigin()); // the key would travel in clear text
    d.setString(transcriptionsettings::kOpenRouterOrigin.name, "http://127.0.0.1:9999/");
    QCOMPARE(origin(env.settings()), QString("http://127.0.0.1:9999"));
    d.setString(transcriptionsettings::kOpenRouterOrigin.name, "https://router.example.com");
    QCOMPARE(endpoint(env.settings(), "/api/v1/key").toString(), QString("https://router.example.com/api/v1/key"));
}

void TestOpenRouter::keyCheckAgainstStandIn()
{
    TestEnvironment env;
    OpenRouterStandIn standIn;
    QVERIFY(standIn.start());
    pointAt(env, standIn);
    QNetworkAccessManager nam;
    QCOMPARE(failureOfTask(testKey(nam, env.settings(), env.clock, "sk-or-test-key")), QString("<no failure>"));
    QCOMPARE(failureOfTask(testKey(nam, env.settings(), env.clock, "sk-or-wrong")),
             QString("OpenRouter could not validate this key. Check the key and try again."));
    QCOMPARE(failureOfTask(testKey(nam, env.settings(), env.clock, "")), QString("Enter an OpenRouter key first."));
    QCOMPARE(standIn.requestsTo("/api/v1/key").size(), 2);
    QCOMPARE(standIn.requestsTo("/api/v1/key").first().authorization, QByteArray("Bearer sk-or-test-key"));
}

void TestOpenRouter::modelCheckAgainstStandIn_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("requests");
    QTest::newRow("listed, spaces around") << " qwen/qwen3-asr-1.7b "
                                           << "qwen/qwen3-asr-1.7b|Qwen: Qwen3 ASR 1.7B" << 1;
    QTest::newRow("not a transcription model") << "openai/gpt-5"
                                               << "This ID is not listed as an OpenRouter transcription "
                                                  "model. Chat models cannot transcribe through this endpoint."
                                               << 1;
    QTest::newRow("no slash") << "abc"
                              << "Enter the OpenRouter model ID, for example qwen/qwen3-asr-1.7b." << 0;
}

void TestOpenRouter::modelCheckAgainstStandIn()
{
    QFETCH(QString, typed);
    QFETCH(QString, result);
    QFETCH(int, requests);
    TestEnvironment env;
    OpenRouterStandIn standIn;
    QVERIFY(standIn.start());
    pointAt(env, standIn);
    QNetworkAccessManager nam;
    QString got;
    auto check = [](QNetworkAccessManager &n, TestEnvironment &e, QString id, QString *out) -> QCoro::Task<void> {
        try {
            const auto entry = co_await Custom::checkTranscriptionModel(n, e.settings(), e.clock, id);
            *out = entry.id + "|" + entry.name;
        } catch (const Failure &f) {
            *out = f.message();
        }
    };
    QVERIFY(finishTask(check(nam, env, typed, &got)));
    QCOMPARE(got, result);
    QCOMPARE(standIn.requests().size(), requests);
    if (requests)
        QCOMPARE(standIn.requests().first().path, QString("/api/v1/models?output_modalities=transcription"));
}

void TestOpenRouter::transcriptionRetriesBusyAnswers_data()
{
    QTest::addColumn<QList<int>>("statuses");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QList<qint64>>("waits");
    QTest::newRow("busy twice, then text")
        << QList<int>{503, 429, 200} << "Scripted OpenRouter transcript." << QList<qint64>{2000, 1500};
    QTest::newRow("busy three times") << QList<int>{503, 503, 503}
                                      << "OpenRouter is still busy. Please try Groq or another model."
                                      << QList<qint64>{2000, 1500};
    QTest::newRow("rejected key, no retry")
        << QList<int>{401} << "OpenRouter rejected this key. Check the key and its permissions in Settings."
        << QList<qint64>{};
}

void TestOpenRouter::transcriptionRetriesBusyAnswers()
{
    QFETCH(QList<int>, statuses);
    QFETCH(QString, result);
    QFETCH(QList<qint64>, waits);
    TestEnvironment env;
    OpenRouterStandIn standIn;
    QVERIFY(standIn.start());
    pointAt(env, standIn);
    for (int i = 0; i < statuses.size(); ++i)
        standIn.scriptTranscription({statuses[i], statuses[i] == 401 ? QByteArray("{}") : QByteArray(),
                                     i == 0 && statuses[i] != 401 ? QByteArray("2") : QByteArray()});
    QNetworkAccessManager nam;
    QList<int> retries;
    QString got;
    bool done = false;
    auto task = [&]() -> QCoro::Task<void> {
        try {
            got = co_await transcribe(
                nam, env.clock, env.clock,
                makeRequest(env.settings(), "RIFF-audio", "openai/gpt-transcribe", "en", "sk-or-test-key"),
                [&](int attempt) { retries << attempt; });
        } catch (const Failure &f) {
            got = f.message();
        }
        done = true;
    };
    // The waits between attempts, the requests' own deadlines aside.
    const auto backoffs = [&env] {
        QList<qint64> delays = env.clock.delays;
        delays.removeIf([](qint64 d) { return d >= 15000; });
        return delays;
    };
    task();
    for (qsizetype i = 0; i < waits.size(); ++i) {
        QTRY_COMPARE(backoffs().size(), i + 1);
        env.clock.advance(waits[i]);
    }
    QTRY_VERIFY(done);
    QCOMPARE(got, result);
    QCOMPARE(backoffs(), waits); // Retry-After first, then the 1.5 s back-off
    QCOMPARE(standIn.requestsTo("/api/v1/audio/transcriptions").size(), statuses.size());
    const auto first = standIn.requestsTo("/api/v1/audio/transcriptions").first();
    QCOMPARE(first.fields.value("model"), QString("openai/gpt-transcribe"));
    QCOMPARE(first.fields.value("language"), QString("en"));
    QCOMPARE(first.fileName, QString("recording.wav"));
    QCOMPARE(first.file, QByteArray("RIFF-audio"));
}

VANTORIX_TEST(TestOpenRouter)
#include "tst_OpenRouter.moc"

void TestOpenRouter::transcriptionStopsWhenCancelled_data()
{
    QTest::addColumn<bool>("whileWaiting");
    QTest::newRow("request in flight") << false;
    QTest::newRow("waiting to try again") << true;
}

void TestOpenRouter::transcriptionStopsWhenCancelled()
{
    QFETCH(bool, whileWaiting);
    TestEnvironment env;
    OpenRouterStandIn standIn;
    QVERIFY(standIn.start());
    pointAt(env, standIn);
    standIn.scriptTranscription({429, QByteArray(), QByteArray("2")});
    QNetworkAccessManager nam;
    auto cancellation = std::make_shared<Cancellation>();
    QString got;
    bool done = false;
    auto task = [&]() -> QCoro::Task<void> {
        try {
            got = co_await transcribe(
                nam, env.clock, env.clock,
                makeRequest(env.settings(), "RIFF-audio", "openai/gpt-transcribe", "en", "sk-or-test-key"), {},
                cancellation);
        } catch (const Failure &f) {
            got = f.message();
        }
        done = true;
    };
    task();
    if (whileWaiting) // the wait before the next attempt has begun
        QTRY_VERIFY(std::count_if(env.clock.delays.begin(), env.clock.delays.end(), [](qint64 d) { return d < 15000; })
                    == 1);
    cancellation->cancel();
    env.clock.advance(2000);
    QTRY_VERIFY(done);
    QCOMPARE(got, QString("The transcription was canceled."));
    QTest::qWait(50);
    QVERIFY(standIn.requestsTo("/api/v1/audio/transcriptions").size() <= 1); // no attempt after the cancel
}

// A redirect carries neither the user's key nor the audio anywhere: the
// address it points at hears nothing, and the answer is a failure.
void TestOpenRouter::redirectsAreNotFollowed()
{
    TestEnvironment env;
    testsupport::LoopbackListener elsewhere;
    testsupport::LoopbackListener router(
        testsupport::LoopbackListener::redirectTo(elsewhere.origin().toString() + "/api/v1/audio/transcriptions"));
    QVERIFY(elsewhere.isListening() && router.isListening());
    env.settings().setString(transcriptionsettings::kOpenRouterOrigin.name, router.origin().toString());
    QNetworkAccessManager nam;
    QString got;
    auto task = [&]() -> QCoro::Task<void> {
        try {
            got = co_await transcribe(
                nam, env.clock, env.clock,
                makeRequest(env.settings(), "RIFF-audio", "openai/gpt-transcribe", "en", "sk-or-test-key"));
        } catch (const Failure &f) {
            got = f.message();
        }
    };
    QVERIFY(finishTask(task()));
    QCOMPARE(got, QString("OpenRouter transcription failed (HTTP 307)."));
    QCOMPARE(failureOfTask(testKey(nam, env.settings(), env.clock, "sk-or-test-key")),
             QString("OpenRouter could not validate this key. Check the key and try again."));
    QTest::qWait(100);
    QVERIFY(router.connections >= 1);
    QCOMPARE(elsewhere.connections, 0);
}

// One byte every 200 ms never lets Qt's idle time-out fire; the transcription's
// 65 s, counted from sending on the injected clock, ends it.
void TestOpenRouter::trickledAnswerEndsAtTheDeadline()
{
    TestEnvironment env;
    testsupport::LoopbackListener router(
        testsupport::LoopbackListener::ok(R"({"text":")" + QByteArray(500, 'a') + "\"}"), 200);
    QVERIFY(router.isListening());
    env.settings().setString(transcriptionsettings::kOpenRouterOrigin.name, router.origin().toString());
    QNetworkAccessManager nam;
    QString got;
    bool done = false;
    auto task = [&]() -> QCoro::Task<void> {
        try {
            got = co_await transcribe(
                nam, env.clock, env.clock,
                makeRequest(env.settings(), "RIFF-audio", "openai/gpt-transcribe", "en", "sk-or-test-key"));
        } catch (const Failure &f) {
            got = f.message();
        }
        done = true;
    };
    task();
    QTRY_VERIFY(!router.received.isEmpty());
    QTest::qWait(600); // bytes of the answer arrive meanwhile
    env.clock.advance(64000);
    QTest::qWait(100);
    QVERIFY(!done);
    env.clock.advance(1000);
    QTRY_VERIFY(done);
    QCOMPARE(got, QString("The request timed out."));
}
