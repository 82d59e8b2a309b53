// The program against the stand-in speaking TLS, as the hosted service does:
// https for REST and uploads, wss for the socket, a certificate of a throwaway
// authority that the program trusts through its own setting. A certificate
// for another host, or one nobody trusted, is refused with a reason the user
// reads, and the take is kept.

#include "support/StandInDictation.h"
#include "support/TestAuthority.h"
#include "support/TestRunner.h"

#include "api/APIError.h"
#include "api/NetworkAccess.h"
#include "api/TrustedAuthorities.h"
#include "audio/UnsentRecordings.h"
#include "devservice/openrouter/OpenRouterStandIn.h"
#include "transcription/OpenRouterTranscription.h"
#include "transcription/TranscriptionSettings.h"

#include <QNetworkAccessManager>

#include <QCoroTask>

#include <exception>
#include <memory>

using testsupport::TestAuthority;

namespace {

// The failure a task ends with, as the user reads it; empty when it succeeded.
template<typename T>
QString failureOf(QCoro::Task<T> task)
{
    QString failure = QStringLiteral("<not finished>");
    auto run = [](QCoro::Task<T> awaited, QString *out) -> QCoro::Task<void> {
        try {
            co_await std::move(awaited);
            *out = QString();
        } catch (const OpenRouterTranscription::Failure &error) {
            *out = error.message();
        } catch (...) {
            *out = describeError(std::current_exception());
        }
    };
    QCoro::Task<void> running = run(std::move(task), &failure);
    if (!QTest::qWaitFor([&] { return failure != QLatin1String("<not finished>"); }, 20000))
        return QStringLiteral("<timed out>");
    return failure;
}

bool namesTheCertificate(const QString &text)
{
    return text.contains(QLatin1String("certificate"), Qt::CaseInsensitive);
}

} // namespace

class TLSAgainstStandIn : public QObject {
    Q_OBJECT
    std::unique_ptr<TestAuthority> authority;
    std::unique_ptr<standin::Rig> rig;
    devservice::OpenRouterStandIn *router = nullptr;

private Q_SLOTS:
    void initTestCase()
    {
        authority = TestAuthority::make();
        if (!authority)
            return; // each test says why it skips
        standin::Rig::Options options;
        options.tls = authority->serverConfiguration(TestAuthority::Server::Signed);
        options.trustedAuthorities = authority->authorityFile();
        rig = std::make_unique<standin::Rig>(options);
        QVERIFY(rig->started);
        router = devservice::OpenRouterStandIn::install(*rig->service);
    }
    void cleanupTestCase()
    {
        rig.reset();
        trustedauthorities::trustFile(QString());
    }
    void init()
    {
        if (!rig)
            QSKIP(qPrintable(QStringLiteral("no test authority: ") + TestAuthority::lastError()));
    }
    void cleanup()
    {
        if (!rig)
            return;
        rig->endTake();
        rig->app().unsent().removeAll();
        wiring::useLocalServer(rig->app().defaults(), rig->service->apiBaseUrl().toString(),
                               rig->service->webBaseUrl().toString());
    }

    void signInAndRestOverTLS()
    {
        QCOMPARE(rig->service->apiBaseUrl().scheme(), QString("https"));
        APIService &api = rig->app().api();
        const QString email = QStringLiteral("tls@example.com");
        QCOMPARE(failureOf(api.startEmailSignIn(email)), QString());
        const QString code = rig->service->emailCode(email);
        QVERIFY(!code.isEmpty());
        const VantorixConnectSession session = QCoro::waitFor(api.verifyEmailCode(email, code));
        QVERIFY(session.success);
        QVERIFY(!session.access_token.isEmpty());
        QCOMPARE(session.email.value_or(QString()), email);

        // The account just signed in, read with its new token.
        const UserProfile profile = QCoro::waitFor(api.fetchUserProfile());
        QCOMPARE(profile.email, email);
    }

    // A take over wss, and one over https (the socket turned off).
    void takesOverTLS_data()
    {
        QTest::addColumn<bool>("socket");
        QTest::newRow("socket take") << true;
        QTest::newRow("HTTP take") << false;
    }
    void takesOverTLS()
    {
        QFETCH(bool, socket);
        rig->beginTake(1.5);
        QVERIFY(rig->app().socket().isServerReady());
        if (!socket)
            rig->vm().preferences().setUseWebSocket(false);
        rig->state().scriptTranscription("spoken over tls");
        QVERIFY(!rig->recordWholeFile().isEmpty());
        QTRY_COMPARE(rig->pasted(), QStringList{"spoken over tls"});
        QCOMPARE(rig->socketTakes().size(), socket ? 1 : 0);
        QCOMPARE(rig->uploads(), socket ? 0 : 1);
        QCOMPARE(rig->app().unsent().pendingTakes(), QStringList());
    }

    void openRouterOverTLS()
    {
        QVERIFY(router);
        QCOMPARE(router->origin().scheme(), QString("https"));
        UserDefaults &settings = rig->app().defaults();
        settings.setString(transcriptionsettings::kOpenRouterOrigin.name, router->origin().toString());
        std::unique_ptr<QNetworkAccessManager> nam(newNetworkAccessManager());
        QCOMPARE(failureOf(OpenRouterTranscription::testKey(*nam, settings, rig->clock(), "sk-or-test-key")),
                 QString());
        const QByteArray wav("RIFF\x24\x00\x00\x00WAVE", 12);
        const auto request = OpenRouterTranscription::makeRequest(settings, wav, "openai/gpt-transcribe", "auto",
                                                                  "sk-or-test-key");
        QCOMPARE(QCoro::waitFor(OpenRouterTranscription::transcribe(*nam, rig->clock(), rig->clock(), request)),
                 router->defaultText);
        QCOMPARE(router->requestsTo("/api/v1/audio/transcriptions").size(), 1);
        QCOMPARE(router->requestsTo("/api/v1/audio/transcriptions").first().file, wav);
    }

    // A service showing a certificate the program must not trust: REST fails
    // naming the certificate, and a take sent there is kept with the reason shown.
    void untrustedCertificatesAreRefused_data()
    {
        QTest::addColumn<int>("server");
        QTest::newRow("self-signed") << int(TestAuthority::Server::SelfSigned);
        QTest::newRow("another host's") << int(TestAuthority::Server::OtherHost);
    }
    void untrustedCertificatesAreRefused()
    {
        QFETCH(int, server);
        devservice::DevService::Options options;
        options.tls = authority->serverConfiguration(TestAuthority::Server(server));
        devservice::DevService impostor(options);
        QVERIFY(impostor.start());

        rig->beginTake(3.5, WavFileAudioInput::Pace::asFastAsPossible);
        rig->vm().preferences().setUseWebSocket(false);
        wiring::useLocalServer(rig->app().defaults(), impostor.apiBaseUrl().toString(),
                               impostor.webBaseUrl().toString());

        const QString restFailure = failureOf(rig->app().api().fetchUserProfile());
        QVERIFY2(namesTheCertificate(restFailure), qPrintable(restFailure));

        QVERIFY(!rig->recordWholeFile().isEmpty());
        QTRY_VERIFY(!rig->vm().isTranscribing() && !rig->vm().take().pendingNetworkRequest);
        QCOMPARE(rig->pasted(), QStringList());
        QVERIFY(impostor.state().requestsTo("POST", "/vantorix/transcribe").isEmpty());
        QVERIFY2(namesTheCertificate(rig->vm().transcriptionText()), qPrintable(rig->vm().transcriptionText()));
        const QStringList kept = rig->app().unsent().pendingTakes();
        QCOMPARE(kept.size(), 1);
    }
};

VANTORIX_TEST(TLSAgainstStandIn)
#include "tst_TLSAgainstStandIn.moc"
