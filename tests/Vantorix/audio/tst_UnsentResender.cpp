#include "audio/UnsentResender.h"

#include "api/APIService.h"
#include "devservice/DevService.h"
#include "foundation/SessionCredentialStore.h"
#include "foundation/VantorixSessionManager.h"

#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"
#include "platform/memory/MemorySecretStore.h"
#include "support/TestRunner.h"

#include <QJsonDocument>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QTemporaryDir>
#include <QTest>

using Kind = UnsentRecordings::Outcome::Kind;
Q_DECLARE_METATYPE(UnsentRecordings::Outcome::Kind)

namespace {

// One test's settings, secrets, notification centre, access-token store and
// session manager (no machine identity: the device identifier is a random one,
// kept in the settings), with the system clock and Qt's timers.
struct Account {
    std::shared_ptr<UserDefaults> defaults = std::make_shared<UserDefaults>();
    MemorySecretStore secrets;
    NotificationCenter notifications;
    SystemClock clock;
    QtScheduler timers;
    SessionCredentialStore credentials{[this]() -> SecretStore & { return secrets; },
                                       [this]() -> UserDefaults & { return *defaults; }};
    VantorixSessionManager session{
        {[this]() -> UserDefaults & { return *defaults; }, credentials, {}, notifications, {}, {}}};
};

} // namespace

class UnsentResenderTest : public QObject {
    Q_OBJECT
    std::unique_ptr<Account> m_account;
    std::unique_ptr<devservice::DevService> m_service;
    std::unique_ptr<APIService> m_api;
    std::unique_ptr<QTemporaryDir> m_dir;
    bool m_signedIn = true;
    UnsentResender::Settings m_settings;
    QStringList m_clipboard;
    QStringList m_toasts;
    QList<QVariantMap> m_events;

    UnsentResender::Hooks hooks()
    {
        UnsentResender::Hooks h;
        h.isSignedIn = [this] { return m_signedIn; };
        h.settings = [this] { return m_settings; };
        h.setClipboard = [this](const QString &t) { m_clipboard << t; };
        h.showSuccessToast = [this](const QString &m, double) { m_toasts << m; };
        h.sendClientEvent = [this](const QString &event, const QString &step, const QString &status,
                                   const QString &transport, qint64, const QVariantMap &extra) {
            QVariantMap e = extra;
            e.insert("event", event);
            e.insert("step", step);
            e.insert("status", status);
            e.insert("transport", transport);
            m_events << e;
        };
        return h;
    }

    QString makeTake(const QString &name, const QByteArray &bytes = QByteArray("RIFF....WAVEfake audio", 22))
    {
        const QString path = m_dir->filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }

    // One re-send, run to its outcome.
    std::optional<UnsentRecordings::Outcome> resendOnce(UnsentResender &r, const QString &path,
                                                        const UnsentRecordings::Info &info)
    {
        std::optional<UnsentRecordings::Outcome> got;
        r.resend(path, info, [&](const UnsentRecordings::Outcome &o) { got = o; });
        (void)QTest::qWaitFor([&] { return got.has_value(); }, 10000); // the caller checks got
        return got;
    }

    void failNext(int status, const QByteArray &body,
                  devservice::FailureAction action = devservice::FailureAction::Respond, int times = 1)
    {
        devservice::FailureRule rule;
        rule.method = "POST";
        rule.path = "/vantorix/transcribe";
        rule.action = action;
        rule.status = status;
        rule.body = body;
        rule.times = times;
        m_service->state().addFailure(rule);
    }

private Q_SLOTS:
    void init()
    {
        m_account = std::make_unique<Account>();
        Account &a = *m_account;
        m_service = std::make_unique<devservice::DevService>(devservice::DevService::Options{0, 0, true});
        QVERIFY(m_service->start());
        m_api = std::make_unique<APIService>(
            APIService::Services{[&a]() -> UserDefaults & { return *a.defaults; }, a.timers, a.credentials, a.session},
            APIService::Origins{m_service->apiBaseUrl().toString(), m_service->webBaseUrl().toString()});
        const auto s = m_service->signIn("ann@example.com", a.session.deviceID());
        a.credentials.saveAccessToken(s.token);
        a.defaults->setString("connected_user_email", s.email);
        a.defaults->setString("connected_user_id", s.userId);
        a.defaults->setBool("is_connected_to_webapp", true);
        m_dir = std::make_unique<QTemporaryDir>();
        m_signedIn = true;
        m_settings = {"microsoft/mai-transcribe-2", "auto", {}, false, {}, {}};
        m_clipboard.clear();
        m_toasts.clear();
        m_events.clear();
    }
    void cleanup()
    {
        m_api.reset();
        m_service.reset();
        m_account.reset();
    }

    void outcomes_data()
    {
        QTest::addColumn<int>("status"); // 0: the stand-in's own answer; -1: connection dropped
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("transcript") << 0 << QByteArray() << Kind::delivered << "buy milk";
        QTest::newRow("empty text") << 200 << QByteArray(R"({"text":""})") << Kind::delivered << "";
        QTest::newRow("text is a number") << 200 << QByteArray(R"({"text":5})") << Kind::retryLater << "";
        QTest::newRow("not JSON") << 200 << QByteArray("<html>") << Kind::retryLater << "";
        QTest::newRow("401") << 401 << QByteArray("{}") << Kind::refused << "";
        QTest::newRow("413") << 413 << QByteArray("{}") << Kind::refused << "";
        QTest::newRow("201") << 201 << QByteArray(R"({"text":"x"})") << Kind::refused << "";
        QTest::newRow("408") << 408 << QByteArray("{}") << Kind::retryLater << "";
        QTest::newRow("503") << 503 << QByteArray("{}") << Kind::retryLater << "";
        QTest::newRow("dropped connection") << -1 << QByteArray() << Kind::retryLater << "";
    }
    void outcomes()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(Kind, kind);
        QFETCH(QString, text);
        if (status == 0)
            m_service->state().scriptTranscription("buy milk");
        else if (status < 0)
            failNext(0, {}, devservice::FailureAction::Drop, 2); // the network layer tries twice
        else
            failNext(status, body);
        UnsentResender r(*m_api, m_account->session, m_account->clock, m_account->timers, hooks());
        const auto outcome = resendOnce(r, makeTake("recording_1.wav"), UnsentRecordings::Info{});
        QVERIFY(outcome);
        QCOMPARE(outcome->kind, kind);
        QCOMPARE(outcome->text, text);
    }

    void formCarriesTheTakeAndItsTranslation()
    {
        UnsentResender r(*m_api, m_account->session, m_account->clock, m_account->timers, hooks());
        const QByteArray audio("RIFF\x24\x00\x00\x00WAVEsome audio bytes\r\n--x", 33);
        UnsentRecordings::Info info; // reason "unknown", attempts 0
        info.translation = UnsentRecordings::Translation{"auto", "de"};
        QVERIFY(resendOnce(r, makeTake("recording_2.wav", audio), info));
        const auto seen = m_service->state().requestsTo("POST", "/vantorix/transcribe");
        QCOMPARE(seen.size(), 1);
        const auto &req = seen.first();
        QVERIFY(req.header("Authorization").startsWith("Bearer "));
        QVERIFY(req.header("Content-Type").startsWith("multipart/form-data; boundary="));
        QCOMPARE(req.formFile, audio);
        const auto &f = req.formFields;
        QCOMPARE(f.value("device_id"), m_account->session.deviceID());
        QCOMPARE(f.value("retry_trigger"), QStringLiteral("unsent_unknown"));
        QCOMPARE(f.value("attempt_number"), QStringLiteral("2"));
        QCOMPARE(f.value("is_retry"), QStringLiteral("true"));
        QCOMPARE(f.value("keep_filler_words"), QStringLiteral("false"));
        QCOMPARE(f.value("model"), QStringLiteral("microsoft/mai-transcribe-2"));
        QCOMPARE(QJsonDocument::fromJson(f.value("translate").toUtf8()).object(),
                 (QJsonObject{{"from", "auto"}, {"to", "de"}}));
        QVERIFY(!f.contains("languages") && !f.contains("prompt") && !f.contains("dictionary"));
        QCOMPARE(f.size(), 9); // the eight fields always sent, and the translation
        QCOMPARE(f.value("request_id").size(), 36);
    }

    void optionalFieldsAndTimeouts()
    {
        UnsentRecordings::Info info;
        info.reason = "offline";
        info.attempts = 3;
        UnsentResender::Settings s{"m", "en", {"en", "de"}, true, "be brief", "[{\"word\":\"Vantorix\"}]"};
        QStringList names;
        for (const auto &[k, v] : UnsentResender::formFields(info, s, "dev", "REQ"))
            names << k;
        QCOMPARE(names,
                 (QStringList{"device_id", "request_id", "model", "language", "keep_filler_words", "is_retry",
                              "retry_trigger", "attempt_number", "languages", "prompt", "dictionary"}));
        QCOMPARE(UnsentResender::formFields(info, s, "dev", "REQ").at(7).second, QStringLiteral("5"));
        QCOMPARE(UnsentResender::timeoutSeconds(0), 120);
        QCOMPARE(UnsentResender::timeoutSeconds(600), 120);
        QCOMPARE(UnsentResender::timeoutSeconds(670), 121);
        QCOMPARE(UnsentResender::timeoutSeconds(1800), 234);
    }

    void signedOutSendsNothing()
    {
        m_signedIn = false;
        UnsentResender r(*m_api, m_account->session, m_account->clock, m_account->timers, hooks());
        const auto outcome = resendOnce(r, makeTake("recording_3.wav"), UnsentRecordings::Info{});
        QVERIFY(outcome);
        QCOMPARE(outcome->kind, Kind::retryLater);
        QCOMPARE(m_service->state().requestsTo("POST", "/vantorix/transcribe").size(), 0);
    }

    void keptTakeIsDeliveredToTheClipboard()
    {
        ManualClock clock;
        UnsentRecordings store(
            m_dir->filePath("Unsent"), [this]() -> UserDefaults & { return *m_account->defaults; }, clock, clock);
        UnsentResender r(*m_api, m_account->session, m_account->clock, m_account->timers, hooks());
        r.install(store);
        QVERIFY(store.keep(makeTake("recording_4.wav"), "offline", 12, UnsentRecordings::Translation{"en", "fr"}));
        m_service->state().scriptTranscription("  bonjour tout le monde \n");
        clock.advance(5000);
        QTRY_COMPARE(m_clipboard.size(), 1);
        QCOMPARE(m_clipboard.first(), QStringLiteral("bonjour tout le monde"));
        QCOMPARE(m_toasts.size(), 1);
        QVERIFY(m_toasts.first().startsWith("Recovered your "));
        QVERIFY(m_toasts.first().endsWith(" dictation (the network dropped). It's on the clipboard."));
        QCOMPARE(m_events.size(), 1);
        QCOMPARE(m_events.first().value("event").toString(), QStringLiteral("vantorix.client.unsent.delivered"));
        QCOMPARE(m_events.first().value("text_length").toInt(), 25); // untrimmed
        QCOMPARE(m_events.first().value("error_type").toString(), QStringLiteral("offline"));
        QTRY_VERIFY(store.pendingTakes().isEmpty());
        QVERIFY(!QFileInfo::exists(m_dir->filePath("Unsent/recording_4.wav")));
        QVERIFY(!QFileInfo::exists(m_dir->filePath("Unsent/recording_4.json")));
        const auto seen = m_service->state().requestsTo("POST", "/vantorix/transcribe");
        QCOMPARE(seen.size(), 1);
        QCOMPARE(QJsonDocument::fromJson(seen.first().formFields.value("translate").toUtf8()).object(),
                 (QJsonObject{{"from", "en"}, {"to", "fr"}}));

        // a retry asked for (the socket came back) sends a take that failed at once
        QVERIFY(store.keep(makeTake("recording_5.wav"), "offline", 12));
        failNext(503, "{}");
        clock.advance(5000);
        QTRY_COMPARE(m_service->state().requestsTo("POST", "/vantorix/transcribe").size(), 2);
        QTRY_VERIFY(!store.isSending());
        store.retryNow();
        QTest::qWait(20);
        clock.advance(0);
        QTRY_COMPARE(m_clipboard.size(), 2);
        QCOMPARE(m_service->state().requestsTo("POST", "/vantorix/transcribe").size(), 3);
    }
};
VANTORIX_TEST(UnsentResenderTest)

#include "tst_UnsentResender.moc"
