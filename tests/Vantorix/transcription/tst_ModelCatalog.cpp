// The model record and its cache, the catalogue fetch with its retries against
// the stand-in, the selection rules, the dictation languages and the local
// socket address.
#include "TranscriptionFixtures.h"
#include "transcription/TranscriptionSettings.h"
#include "support/TestRunner.h"

#include "transcription/DictationLanguages.h"
#include "transcription/OpenRouterCustomModels.h"
#include "transcription/ServiceEndpoints.h"
#include "transcription/TakeTranslation.h"
#include "transcription/TranscriptionModel.h"
#include "transcription/TranscriptionModelCatalog.h"

#include "insertion/AppSettings.h"
#include "foundation/StrictJson.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>

namespace Custom = OpenRouterCustomModels;

namespace {

QStringList codesOf(const QList<TranscriptionModel> &models)
{
    QStringList out;
    for (const auto &m : models)
        out << m.code;
    return out;
}

TranscriptionModel model(const QString &code, bool isDefault = false)
{
    TranscriptionModel m;
    m.code = code;
    m.name = code.toUpper();
    m.isDefault = isDefault;
    return m;
}

} // namespace

class TestModelCatalog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void recordDecoding_data();
    void recordDecoding();
    void recordRoundTripAndCache();
    void fetchCachesAndSelectsDefault();
    void fetchRetriesBadAnswers_data();
    void fetchRetriesBadAnswers();
    void customModelsFollowTheSavedList();
    void resetSelectsDefaultModel();
    void languageNormalisation_data();
    void languageNormalisation();
    void languageNamesAndSuggestion();
    void localSocketAddress_data();
    void localSocketAddress();
};

void TestModelCatalog::recordDecoding_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("ok");
    QTest::newRow("minimal") << QByteArray(R"({"code":"a","name":"A"})") << true;
    QTest::newRow("nulls for optionals") << QByteArray(R"({"code":"a","name":"A","tier":null,"live":null})") << true;
    QTest::newRow("no name") << QByteArray(R"({"code":"a"})") << false;
    QTest::newRow("live as text") << QByteArray(R"({"code":"a","name":"A","live":"yes"})") << false;
    QTest::newRow("stopOrder as text") << QByteArray(R"({"code":"a","name":"A","stopOrder":"1"})") << false;
}

void TestModelCatalog::recordDecoding()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, ok);
    bool decoded = true;
    try {
        const auto m = TranscriptionModel::fromJson(QJsonDocument::fromJson(json).object());
        QCOMPARE(m.description, QString());
        QVERIFY(!m.shortName && !m.isDefault);
    } catch (const json::DecodingError &) {
        decoded = false;
    }
    QCOMPARE(decoded, ok);
}

void TestModelCatalog::recordRoundTripAndCache()
{
    TestEnvironment env;
    const auto full = TranscriptionModel::fromJson(
        QJsonDocument::fromJson(
            R"({"code":"c","name":"N","displayName":"S","default":true,"stop":"X","stopOrder":2,"pricePerMinuteUsd":0.006})")
            .object());
    QCOMPARE(full.shortName.value(), QString("S"));
    QVERIFY(full.isDefault);
    const TranscriptionModel bare = model("bare");
    const QJsonObject encoded = bare.toJson();
    QCOMPARE(encoded.keys(), (QStringList{"code", "default", "description", "featured", "live", "name"}));
    QCOMPARE(TranscriptionModel::fromJson(encoded), bare);

    TranscriptionModel::saveCatalogCache({full, bare}, env.settings());
    TranscriptionModel::saveCatalogCache({}, env.settings()); // an empty list keeps the copy
    QCOMPARE(TranscriptionModel::loadCachedCatalog(env.settings()), (QList<TranscriptionModel>{full, bare}));
    QVERIFY(env.settings().object(transcriptionsettings::kModelCatalogCache.name).typeId() == QMetaType::QByteArray);

    env.settings().set(transcriptionsettings::kModelCatalogCache.name,
                       QByteArray(R"([{"code":"a","name":"A"},{"code":"b"}])"));
    QVERIFY(TranscriptionModel::loadCachedCatalog(env.settings()).isEmpty()); // one bad element empties the list
}

void TestModelCatalog::fetchCachesAndSelectsDefault()
{
    TestEnvironment env;
    StandIn standIn;
    standIn.signIn(env);
    Custom::add("qwen/qwen3-asr-1.7b", "Qwen", env.settings(), env.notifications);
    TranscriptionModelCatalog catalog(env.catalogServices());
    QSignalSpy finished(&catalog, &TranscriptionModelCatalog::fetchFinished);
    catalog.setSelectedModel("vanished-model");
    catalog.fetchTranscriptionModels();
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toBool(), true);
    QCOMPARE(codesOf(catalog.availableModels()),
             (QStringList{"groq-whisper-v3-turbo", "gpt-transcribe", "vx-qwen3-asr-fast", "microsoft/mai-transcribe-2",
                          "qwen/qwen3-asr-1.7b"}));
    QCOMPARE(catalog.selectedModel(), QString("microsoft/mai-transcribe-2")); // the server's default
    QCOMPARE(TranscriptionModel::loadCachedCatalog(env.settings()).size(), 4);
    const auto seen = standIn.service->state().requestsTo("GET", "/vantorix/models");
    QCOMPARE(seen.size(), 1);
    QVERIFY(seen.first().header("Authorization").isEmpty()); // the catalogue is public
    // The selection is not written by a catalogue refresh.
    QVERIFY(!env.settings().contains("selectedModel"));

    // A still-listed selection, even a saved custom model, survives the next fetch.
    catalog.setSelectedModel("qwen/qwen3-asr-1.7b");
    catalog.fetchTranscriptionModels();
    QTRY_COMPARE(finished.size(), 2);
    QCOMPARE(catalog.selectedModel(), QString("qwen/qwen3-asr-1.7b"));
}

void TestModelCatalog::fetchRetriesBadAnswers_data()
{
    QTest::addColumn<int>("failures");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("requests");
    QTest::addColumn<bool>("applied");
    QTest::newRow("HTML error page twice, then good") << 2 << QByteArray("<html>502</html>") << 3 << true;
    QTest::newRow("bad three times: gives up") << 3 << QByteArray(R"({"models":[]})") << 3 << false;
    QTest::newRow("empty list: no retry") << 1 << QByteArray(R"({"transcription":[]})") << 1 << false;
    QTest::newRow("bad element: no retry") << 1 << QByteArray(R"({"transcription":[{"code":"x"}]})") << 1 << false;
}

void TestModelCatalog::fetchRetriesBadAnswers()
{
    QFETCH(int, failures);
    QFETCH(QByteArray, body);
    QFETCH(int, requests);
    QFETCH(bool, applied);
    TestEnvironment env;
    StandIn standIn;
    standIn.signIn(env);
    TranscriptionModel::saveCatalogCache({model("cached")}, env.settings());
    devservice::FailureRule rule;
    rule.path = "/vantorix/models";
    rule.status = 502;
    rule.body = body;
    rule.contentType = body.startsWith('<') ? "text/html" : "application/json";
    rule.times = failures;
    standIn.service->state().addFailure(rule);

    TranscriptionModelCatalog catalog(env.catalogServices());
    catalog.setAvailableModels({model("cached")});
    catalog.setSelectedModel("cached");
    QSignalSpy finished(&catalog, &TranscriptionModelCatalog::fetchFinished);
    catalog.fetchTranscriptionModels();
    for (int i = 1; i < requests; ++i) {
        QTRY_COMPARE(standIn.service->state().requestsTo("GET", "/vantorix/models").size(), i);
        // The 3-second wait before the next try (each request's deadline aside).
        QTRY_COMPARE(env.clock.delays.count(3000), i);
        env.clock.advance(3000);
    }
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toBool(), applied);
    QCOMPARE(standIn.service->state().requestsTo("GET", "/vantorix/models").size(), requests);
    QCOMPARE(env.clock.pendingTimers(), 0);
    if (!applied) {
        QCOMPARE(codesOf(catalog.availableModels()), QStringList{"cached"});
        QCOMPARE(codesOf(TranscriptionModel::loadCachedCatalog(env.settings())), QStringList{"cached"});
        QCOMPARE(catalog.selectedModel(), QString("cached"));
    } else {
        QCOMPARE(catalog.availableModels().size(), 4);
    }
}

void TestModelCatalog::customModelsFollowTheSavedList()
{
    TestEnvironment env;
    UserDefaults &d = env.settings();
    Custom::add("a/custom", "Custom A", d, env.notifications);
    Custom::add("b/custom", "Custom B", d, env.notifications);
    TranscriptionModelCatalog catalog(env.catalogServices());
    catalog.applyServerModels({model("one"), model("two", true)}, std::nullopt);
    QCOMPARE(codesOf(catalog.availableModels()), (QStringList{"one", "two", "a/custom", "b/custom"}));
    catalog.setSelectedModel("b/custom");

    Custom::remove("a/custom", d, env.notifications); // unselected: only its entry goes
    QTRY_COMPARE(codesOf(catalog.availableModels()), (QStringList{"one", "two", "b/custom"}));
    QCOMPARE(catalog.selectedModel(), QString("b/custom"));

    Custom::remove("b/custom", d, env.notifications); // selected: the default-marked entry takes over, persisted
    QTRY_COMPARE(codesOf(catalog.availableModels()), (QStringList{"one", "two"}));
    QCOMPARE(catalog.selectedModel(), QString("two"));
    QCOMPARE(d.string("selectedModel").value(), QString("two"));
}

void TestModelCatalog::resetSelectsDefaultModel()
{
    TestEnvironment env;
    UserDefaults &d = env.settings();
    (*env.appSettings).setAgentASREngine("local-whisper");
    TranscriptionModelCatalog catalog(env.catalogServices());
    catalog.setAvailableModels({model("one")});
    catalog.resetSelectedModel(); // neither listed nor cached: the list stays
    QCOMPARE(catalog.selectedModel(), QString("microsoft/mai-transcribe-2"));
    QCOMPARE(codesOf(catalog.availableModels()), QStringList{"one"});
    QCOMPARE(d.string("selectedModel").value(), QString("microsoft/mai-transcribe-2"));
    QVERIFY(d.boolValue("userOverrodeSelectedModel"));
    QCOMPARE((*env.appSettings).agentASREngine(), QString("server"));

    TranscriptionModel::saveCatalogCache({model("microsoft/mai-transcribe-2")}, env.settings());
    catalog.resetSelectedModel(); // cached: put in front
    QCOMPARE(codesOf(catalog.availableModels()), (QStringList{"microsoft/mai-transcribe-2", "one"}));
}

void TestModelCatalog::languageNormalisation_data()
{
    QTest::addColumn<QStringList>("tags");
    QTest::addColumn<QStringList>("codes");
    QTest::newRow("six at most") << QStringList{"en-US", "EN_gb", "de", "fr-CA", "nb-NO", "fil", "es", "it", "pt"}
                                 << QStringList{"en", "de", "fr", "no", "tl", "es"};
    QTest::newRow("unoffered dropped") << QStringList{"auto", "xx", "", "zh-Hans"} << QStringList{"zh"};
    QTest::newRow("nn and separators") << QStringList{"nn", "-en-", "__pt"} << QStringList{"no", "en", "pt"};
}

void TestModelCatalog::languageNormalisation()
{
    QFETCH(QStringList, tags);
    QFETCH(QStringList, codes);
    QCOMPARE(normalizedLanguageCodes(tags), codes);
}

void TestModelCatalog::languageNamesAndSuggestion()
{
    QCOMPARE(dictationLanguageTable().size(), 74);
    QCOMPARE(supportedDictationLanguageCodes().size(), 73);
    QCOMPARE(dictationLanguageName("auto"), QString("Auto-detect"));
    QCOMPARE(dictationLanguageName("EN"), QString("English")); // not in the table as written; the locale names it
    QCOMPARE(dictationLanguageName("qqq"), QString("QQQ"));
    QCOMPARE(dictationLanguagesSummary({}), QString("Auto-detect"));
    QCOMPARE(dictationLanguagesSummary({"en", "de"}), QString("English, German"));
    QVERIFY(dictationLanguageName("yue") == QLatin1String("Cantonese")
            || dictationLanguageName("yue") == QLatin1String("YUE"));

    installDictationLanguageSources({[] { return QStringList{"en-US"}; }, [] { return QStringList{"de"}; }});
    QCOMPARE(suggestedDictationLanguages(QString("es")), (QStringList{"es", "en", "de"}));
    QCOMPARE(suggestedDictationLanguages(QString("auto")), (QStringList{"en", "de"}));
    QCOMPARE(suggestedDictationLanguages(std::nullopt), (QStringList{"en", "de"}));
    installDictationLanguageSources(DictationLanguageSources::system());

    QCOMPARE(TakeTranslation({"auto", "en"}).jsonString().value(), QString(R"({"from":"auto","to":"en"})"));
}

void TestModelCatalog::localSocketAddress_data()
{
    QTest::addColumn<QString>("localNodeURL"); // "-": unset
    QTest::addColumn<QString>("address");
    QTest::newRow("unset") << "-"
                           << "ws://localhost:1001/vantorix";
    QTest::newRow("https with a slash") << "https://node.example.com/"
                                        << "wss://node.example.com/vantorix";
    QTest::newRow("two slashes keep one") << "http://127.0.0.1:9000//"
                                          << "ws://127.0.0.1:9000//vantorix";
    QTest::newRow("no http prefix") << "ftp://x"
                                    << "ftp://x/vantorix";
}

void TestModelCatalog::localSocketAddress()
{
    QFETCH(QString, localNodeURL);
    QFETCH(QString, address);
    TestEnvironment env;
    if (localNodeURL != "-")
        env.settings().setString("localNodeURL", localNodeURL);
    QCOMPARE(localSocketURL(env.settings(), "/vantorix"), address);
    env.settings().setBool("useLocalServer", true);
    QCOMPARE(backendBaseURL(env.settings()), QString("http://localhost:8000"));
    // The web pages of the configured local server, or the default local pair's.
    QString web = localNodeURL == "-" ? QString("http://localhost:1000") : localNodeURL;
    if (web.endsWith('/'))
        web.chop(1);
    QCOMPARE(webLoginURL(env.settings()).toString(), QUrl(web + "/vantorix/login").toString());
    env.settings().setBool("useLocalServer", false);
    QVERIFY(webLoginURL(env.settings()).toString().startsWith("https://"));
}

VANTORIX_TEST(TestModelCatalog)
#include "tst_ModelCatalog.moc"
