// Every kind of answer the HTTP transcription can get from the service, over a
// real connection: what the panels read, what the status line says, what is
// routed for insertion, which takes are kept for another try, and when the
// upgrade window is asked for.

#include "support/StandInDictation.h"

#include "pipeline/DictationFeedback.h"
#include "audio/UnsentRecordings.h"
#include "support/TestRunner.h"

#include "platform/NotificationCenter.h"

#include <QRegularExpression>

using devservice::FailureAction;
using devservice::FailureRule;

namespace {

bool matches(const QString &pattern, const QString &text)
{
    if (!pattern.contains(QLatin1Char('*')))
        return pattern == text;
    return QRegularExpression(QRegularExpression::wildcardToRegularExpression(
                                  pattern, QRegularExpression::UnanchoredWildcardConversion))
        .match(text)
        .hasMatch();
}

} // namespace

class HTTPAnswersAgainstStandIn : public standin::RigTest {
    Q_OBJECT

private Q_SLOTS:

    void answers_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("shown"); // transcriptionText ('*' matches anything)
        QTest::addColumn<QString>("statusLine");
        QTest::addColumn<QStringList>("pasted");
        QTest::addColumn<QString>("kept"); // reason the take was kept for, "" when not kept
        QTest::addColumn<QString>("upgrade"); // the upgrade window's message, "" when none

        const int none = -1, respond = int(FailureAction::Respond), cut = int(FailureAction::Cut),
                  drop = int(FailureAction::Drop);
        const QString failed = "Transcription failed";
        QTest::newRow("transcript") << none << 0 << QByteArray() << "over http"
                                    << "Transcription complete" << QStringList{"over http"} << ""
                                    << "";
        QTest::newRow("empty transcript") << respond << 200 << QByteArray(R"({"text":""})") << ""
                                          << "Transcription complete" << QStringList{} << ""
                                          << "";
        // What cannot be read as the service's answer keeps the take.
        QTest::newRow("captive portal page") << respond << 200 << QByteArray("<html>Sign in to the Wi-Fi</html>")
                                             << "Error parsing response: *" << failed << QStringList{} << "bad_response"
                                             << "";
        QTest::newRow("invalid UTF-8") << respond << 200 << QByteArray("{\"text\":\"caf\xC3\"}")
                                       << "Error parsing response: *" << failed << QStringList{} << "bad_response"
                                       << "";
        QTest::newRow("JSON array") << respond << 200 << QByteArray("[1,2]") << "Invalid JSON response" << failed
                                    << QStringList{} << "bad_response"
                                    << "";
        QTest::newRow("detail text") << respond << 200 << QByteArray(R"({"detail":"Model overloaded"})")
                                     << "Error: Model overloaded" << failed << QStringList{} << ""
                                     << "";
        QTest::newRow("error without message")
            << respond << 200 << QByteArray(R"({"error":{}})") << "*Unknown error" << failed << QStringList{} << ""
            << "";
        QTest::newRow("other object") << respond << 200 << QByteArray(R"({"ok":true})") << "Failed to parse response"
                                      << failed << QStringList{} << "bad_response"
                                      << "";
        QTest::newRow("200 without a body") << respond << 200 << QByteArray() << "No response received"
                                            << "*" << QStringList{} << "bad_response"
                                            << "";
        QTest::newRow("429 with a limit")
            << respond << 429 << QByteArray(R"({"detail":{"message":"Limit hit","current_usage":20,"limit":20}})")
            << "Quota exceeded"
            << "Daily limit reached" << QStringList{} << ""
            << "Limit hit";
        QTest::newRow("429 bare") << respond << 429 << QByteArray() << "Daily limit reached"
                                  << "Quota exceeded" << QStringList{} << ""
                                  << "Daily limit reached. Upgrade to premium*";
        QTest::newRow("401 with a body") << respond << 401
                                         << QByteArray(
                                                "{\"detail\":{\"message\":\"Sign in again\",\"upgrade_url\":\"https:"
                                                "//vantorix.app/connect\"}}")
                                         << "Authentication required"
                                         << "*" << QStringList{} << ""
                                         << "Sign in again";
        QTest::newRow("401 without an address")
            << respond << 401 << QByteArray(R"({"detail":{"message":"m"}})") << "Authentication required"
            << "*" << QStringList{} << ""
            << "Please connect the Vantorix app on this computer to your web account at *";
        QTest::newRow("503") << respond << 503 << QByteArray() << "Server error (503)"
                             << "*" << QStringList{} << "server_503"
                             << "";
        QTest::newRow("408") << respond << 408 << QByteArray() << "Server error (408)"
                             << "*" << QStringList{} << "server_408"
                             << "";
        QTest::newRow("404") << respond << 404 << QByteArray(R"({"error":"Not found"})") << "Server error (404)"
                             << "*" << QStringList{} << ""
                             << "";
        QTest::newRow("answer cut midway")
            << cut << 200 << QByteArray(R"({"text":"a rather long transcript"})") << "Network error: *"
            << "Network error" << QStringList{} << "offline"
            << "";
        QTest::newRow("connection dropped") << drop << 0 << QByteArray() << "Network error: *"
                                            << "Network error" << QStringList{} << "offline"
                                            << "";
    }
    void answers()
    {
        QFETCH(int, action);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, shown);
        QFETCH(QString, statusLine);
        QFETCH(QStringList, pasted);
        QFETCH(QString, kept);
        QFETCH(QString, upgrade);

        rig->beginTake(3.5, WavFileAudioInput::Pace::asFastAsPossible);
        rig->vm().preferences().setUseWebSocket(false);
        rig->state().scriptTranscription("over http");
        if (action >= 0) {
            FailureRule rule;
            rule.method = "POST";
            rule.path = "/vantorix/transcribe";
            rule.action = FailureAction(action);
            rule.status = status;
            rule.body = body;
            rule.times = -1;
            rule.contentType = body.startsWith('<') ? "text/html" : "application/json";
            rig->state().addFailure(rule);
        }
        QStringList upgrades;
        const QMetaObject::Connection watching = rig->app().notifications().observe(
            kShowUpgradeWindow, this, [&](const UpgradePrompt &p) { upgrades << p.message; });

        QVERIFY(!rig->recordWholeFile().isEmpty());
        QTRY_VERIFY(!rig->vm().isTranscribing() && !rig->vm().take().pendingNetworkRequest);
        QTest::qWait(20); // the upgrade window is asked for after the texts are set
        QObject::disconnect(watching);

        // The network stack sends a request again, once, when a kept-alive
        // connection closes before any answer.
        QVERIFY(action == int(FailureAction::Drop) ? rig->uploads() <= 2 : rig->uploads() == 1);
        QVERIFY2(matches(shown, rig->vm().transcriptionText()), qPrintable(rig->vm().transcriptionText()));
        QVERIFY2(matches(statusLine, rig->vm().permissionStatusMessage()),
                 qPrintable(rig->vm().permissionStatusMessage()));
        QCOMPARE(rig->pasted(), pasted);
        QCOMPARE(rig->takeFiles(), QStringList());
        const QStringList keptTakes = rig->app().unsent().pendingTakes();
        QCOMPARE(keptTakes.size(), kept.isEmpty() ? 0 : 1);
        if (!kept.isEmpty())
            QCOMPARE(rig->app().unsent().readInfo(keptTakes.first()).reason, kept);
        QCOMPARE(upgrades.size(), upgrade.isEmpty() ? 0 : 1);
        if (!upgrade.isEmpty())
            QVERIFY2(matches(upgrade, upgrades.first()), qPrintable(upgrades.first()));
    }

    // A socket take that goes the HTTP way and gets a 200 that cannot be read
    // is kept like any other failed answer, with its notice: after the socket
    // dropped, and as the second attempt beside a socket that stays silent.
    void unreadableAnswerAfterTheSocketKeepsTheTake_data()
    {
        QTest::addColumn<bool>("silentSocket");
        QTest::newRow("the socket dropped") << false;
        QTest::newRow("the second attempt beside a silent socket") << true;
    }
    void unreadableAnswerAfterTheSocketKeepsTheTake()
    {
        QFETCH(bool, silentSocket);
        rig->beginTake(3.5); // long enough to be kept
        if (silentSocket)
            rig->socket->silentAfterStop = true;
        else
            rig->socket->dropAfterFrames = 2;
        FailureRule rule;
        rule.method = "POST";
        rule.path = "/vantorix/transcribe";
        rule.status = 200;
        rule.body = "<html>Sign in to the Wi-Fi</html>";
        rule.contentType = "text/html";
        rule.times = -1;
        rig->state().addFailure(rule);
        QVERIFY(!rig->recordWholeFile().isEmpty());
        if (silentSocket) {
            // The hand-driven clock sends the second attempt; its answer is
            // read while the socket still counts, then the socket's time-out
            // comes (well before any upload's deadline).
            QTRY_VERIFY(!rig->socketTakes().isEmpty() && !rig->socketTakes().first().stop.isEmpty());
            for (int i = 0; i < 50 && rig->uploads() == 0; ++i)
                rig->advance(100, 100);
            QTRY_VERIFY2(rig->clientEventNames().contains("vantorix.client.hedge.attempt_failed"),
                         qPrintable(rig->clientEventNames().join(", ")));
            for (int i = 0; i < 200 && rig->vm().take().pendingNetworkRequest && rig->uploads() < 2; ++i)
                rig->advance(100, 100);
        }
        QTRY_VERIFY(!rig->vm().isTranscribing() && !rig->vm().take().pendingNetworkRequest);
        QCOMPARE(rig->socketTakes().size(), 1);
        QVERIFY(rig->uploads() >= 1);
        QVERIFY(rig->pasted().isEmpty());
        const QStringList keptTakes = rig->app().unsent().pendingTakes();
        QCOMPARE(keptTakes.size(), 1);
        QCOMPARE(rig->app().unsent().readInfo(keptTakes.first()).reason, QStringLiteral("bad_response"));
        QVERIFY2(rig->vm().toastMessage().contains(QStringLiteral("Your dictation is saved")),
                 qPrintable(rig->vm().toastMessage()));
    }
};

VANTORIX_TEST(HTTPAnswersAgainstStandIn)
#include "tst_HTTPAnswersAgainstStandIn.moc"
