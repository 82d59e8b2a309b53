#include "support/TestRunner.h"

#include "pipeline/HTTPTranscriptionAnswer.h"

#include <QTest>

Q_DECLARE_METATYPE(HTTPAnswerReport)
namespace {
HTTPAnswerInput http(int status, const char *body)
{
    HTTPAnswerInput in;
    in.status = status;
    if (body)
        in.data = QByteArray(body);
    return in;
}
}

class HTTPTranscriptionAnswerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void outcomes_data()
    {
        QTest::addColumn<HTTPAnswerInput>("input");
        QTest::addColumn<HTTPAnswerReport>("report");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("status");

        HTTPAnswerInput offline;
        offline.errorText = "The Internet connection appears to be offline.";
        offline.errorKind = "offline";
        QTest::newRow("transport error") << offline << HTTPAnswerReport::FailureHandler << *offline.errorText
                                         << "offline" << QString("Network error: " + *offline.errorText)
                                         << "Network error";
        HTTPAnswerInput notHTTP;
        notHTTP.isHTTP = false;
        QTest::newRow("not http") << notHTTP << HTTPAnswerReport::FailureHandler << "Invalid response"
                                  << "bad_response"
                                  << "Invalid response"
                                  << "Network error";
        QTest::newRow("success") << http(200, R"({"text":"hello","is_premium":true})") << HTTPAnswerReport::Success
                                 << ""
                                 << ""
                                 << "hello"
                                 << "Transcription complete";
        QTest::newRow("empty transcript") << http(200, R"({"text":""})") << HTTPAnswerReport::Success << ""
                                          << ""
                                          << ""
                                          << "Transcription complete";
        QTest::newRow("detail string") << http(200, R"({"detail":"model busy"})") << HTTPAnswerReport::Event
                                       << "model busy"
                                       << ""
                                       << "Error: model busy"
                                       << "Transcription failed";
        QTest::newRow("error without message")
            << http(200, R"({"error":{}})") << HTTPAnswerReport::Event << "Unknown error"
            << "" << QString(httpanswer::kServiceErrorPrefix + "Unknown error") << "Transcription failed";
        // Answers that cannot be read as the service's go to the failure
        // handler with a code, so the take is kept rather than deleted.
        QTest::newRow("json array") << http(200, "[1]") << HTTPAnswerReport::FailureHandler << "Invalid JSON response"
                                    << "bad_response"
                                    << "Invalid JSON response"
                                    << "Transcription failed";
        QTest::newRow("other object") << http(200, R"({"x":1})") << HTTPAnswerReport::FailureHandler
                                      << "Failed to parse response"
                                      << "bad_response"
                                      << "Failed to parse response"
                                      << "Transcription failed";
        QTest::newRow("captive portal page") << http(200, "<html><body>Sign in to the Wi-Fi</body></html>")
                                             << HTTPAnswerReport::FailureHandler << "illegal value"
                                             << "bad_response"
                                             << "Error parsing response: illegal value"
                                             << "Transcription failed";
        QTest::newRow("invalid UTF-8") << http(200, "{\"text\":\"caf\xC3\"}") << HTTPAnswerReport::FailureHandler
                                       << "invalid UTF8 string"
                                       << "bad_response"
                                       << "Error parsing response: invalid UTF8 string"
                                       << "Transcription failed";
        QTest::newRow("truncated") << http(200, "{\"text\":\"buy mi") << HTTPAnswerReport::FailureHandler
                                   << "unterminated string"
                                   << "bad_response"
                                   << "Error parsing response: unterminated string"
                                   << "Transcription failed";
        QTest::newRow("307") << http(307, nullptr) << HTTPAnswerReport::FailureHandler << "Server error (307)"
                             << "bad_response"
                             << "Server error (307)" << httpanswer::kServerErrorStatus;
        QTest::newRow("200 without data")
            << http(200, nullptr) << HTTPAnswerReport::FailureHandler << "No response received"
            << "bad_response"
            << "No response received" << httpanswer::kNoAnswerStatus;
        QTest::newRow("503") << http(503, "oops") << HTTPAnswerReport::FailureHandler << "Server error (503)"
                             << "server_503"
                             << "Server error (503)" << httpanswer::kServerErrorStatus;
        QTest::newRow("408") << http(408, nullptr) << HTTPAnswerReport::FailureHandler << "Server error (408)"
                             << "server_408"
                             << "Server error (408)" << httpanswer::kServerErrorStatus;
        QTest::newRow("404 has no code") << http(404, nullptr) << HTTPAnswerReport::FailureHandler
                                         << "Server error (404)"
                                         << ""
                                         << "Server error (404)" << httpanswer::kServerErrorStatus;
        QTest::newRow("429 bare") << http(429, nullptr) << HTTPAnswerReport::Event << "Daily limit reached"
                                  << ""
                                  << "Daily limit reached"
                                  << "Quota exceeded";
        QTest::newRow("429 body") << http(429, R"({"detail":{"message":"Limit hit"}})") << HTTPAnswerReport::Event
                                  << "Limit hit"
                                  << ""
                                  << "Quota exceeded"
                                  << "Daily limit reached";
        QTest::newRow("401 without upgrade_url")
            << http(401, R"({"detail":{"message":"Who?"}})") << HTTPAnswerReport::Event << "Authentication required"
            << ""
            << "Authentication required" << httpanswer::kSignInStatus;
    }
    void outcomes()
    {
        QFETCH(HTTPAnswerInput, input);
        QFETCH(HTTPAnswerReport, report);
        const HTTPAnswerOutcome out = classifyHTTPTranscriptionAnswer(input);
        QCOMPARE(out.report, report);
        if (report != HTTPAnswerReport::Success)
            QTEST(out.message, "message");
        QTEST(out.failureCode.value_or(QString()), "code");
        QTEST(out.transcriptionText, "text");
        QTEST(out.statusLine, "status");
        QCOMPARE(out.deleteTakeFile,
                 report != HTTPAnswerReport::FailureHandler && input.status == 200 && input.data.has_value()
                     && input.isHTTP && !input.errorText);
    }

    void successCarriesPremiumFlag()
    {
        const auto out = classifyHTTPTranscriptionAnswer(
            http(200, R"({"text":"hi","is_premium":false,"usage_remaining":7})"));
        QCOMPARE(out.transcript, QStringLiteral("hi"));
        QCOMPARE(out.isPremium, std::optional<bool>(false));
        QCOMPARE(out.usageRemaining, std::optional<qint64>(7));
        const auto noFlag = classifyHTTPTranscriptionAnswer(http(200, R"({"text":"hi","is_premium":"yes"})"));
        QVERIFY(!noFlag.isPremium.has_value());
    }

    void upgradeWindow_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("url");
        QTest::addColumn<qint64>("usage"); // -1: none
        QTest::addColumn<qint64>("limit");
        const QString pricing = httpanswer::pricingPageURL();
        const QString connect = httpanswer::connectPageURL();
        QTest::newRow("429 usage, no url")
            << 429 << QByteArray(R"({"detail":{"message":"Max","current_usage":20,"limit":20}})") << "Max" << pricing
            << qint64(20) << qint64(20);
        QTest::newRow("429 https url kept")
            << 429 << QByteArray("{\"detail\":{\"message\":\"Max\",\"upgrade_url\":\"https://pay.example.com/up\"}}")
            << "Max"
            << "https://pay.example.com/up" << qint64(-1) << qint64(-1);
        QTest::newRow("429 script url replaced")
            << 429 << QByteArray("{\"detail\":{\"message\":\"Max\",\"upgrade_url\":\"javascript:alert(1)\"}}") << "Max"
            << pricing << qint64(-1) << qint64(-1);
        QTest::newRow("429 file url replaced")
            << 429 << QByteArray("{\"detail\":{\"message\":\"Max\",\"upgrade_url\":\"file:///etc/passwd\"}}") << "Max"
            << pricing << qint64(-1) << qint64(-1);
        QTest::newRow("429 bare") << 429 << QByteArray()
                                  << "Daily limit reached. Upgrade to premium for unlimited transcriptions!" << pricing
                                  << qint64(-1) << qint64(-1);
        QTest::newRow("401 body")
            << 401 << QByteArray("{\"detail\":{\"message\":\"Connect\",\"upgrade_url\":\"http://x.example/c\"}}")
            << "Connect"
            << "http://x.example/c" << qint64(-1) << qint64(-1);
        QTest::newRow("401 unsafe url replaced")
            << 401 << QByteArray("{\"detail\":{\"message\":\"Connect\",\"upgrade_url\":\"vantorix://run\"}}")
            << "Connect" << connect << qint64(-1) << qint64(-1);
        QTest::newRow("401 bare") << 401 << QByteArray()
                                  << QString("Please connect the Vantorix app on this computer to your web account at "
                                             + connect)
                                  << connect << qint64(-1) << qint64(-1);
    }
    void upgradeWindow()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        QFETCH(QString, url);
        QFETCH(qint64, usage);
        QFETCH(qint64, limit);
        HTTPAnswerInput in;
        in.status = status;
        if (!body.isEmpty())
            in.data = body;
        const auto out = classifyHTTPTranscriptionAnswer(in);
        QVERIFY(out.upgrade.has_value());
        QCOMPARE(out.upgrade->message, message);
        QCOMPARE(out.upgrade->upgradeURL, url);
        QCOMPARE(out.upgrade->usage.value_or(-1), usage);
        QCOMPARE(out.upgrade->limit.value_or(-1), limit);
    }

    void transcriptTest()
    {
        QVERIFY(responseHasTranscript(http(200, R"({"text":""})")));
        QVERIFY(!responseHasTranscript(http(201, R"({"text":""})")));
        QVERIFY(!responseHasTranscript(http(200, R"([{"text":""}])")));
        QVERIFY(!responseHasTranscript(http(200, R"({"text":3})")));
        QVERIFY(!responseHasTranscript(http(200, "not json")));
    }

    // What a finished upload is read as: a transport failure keeps its kind
    // (none for our own cancel), an unreadable answer is not HTTP, and a
    // status with its body is the service's answer.
    void readingUploads_data()
    {
        using F = TakeUpload::Failure;
        QTest::addColumn<int>("failure");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("kind"); // failure kind, "" for none
        QTest::addColumn<bool>("hasError");
        QTest::addColumn<bool>("isHTTP");
        const QByteArray body = R"({"text":"hello"})";
        QTest::newRow("whole answer") << int(F::None) << 200 << body << "" << false << true;
        QTest::newRow("HTTP error status") << int(F::None) << 500 << QByteArray("{}") << "" << false << true;
        QTest::newRow("cancelled") << int(F::Cancelled) << 0 << QByteArray() << "" << true << true;
        QTest::newRow("timed out") << int(F::Timeout) << 0 << QByteArray() << "timeout" << true << true;
        QTest::newRow("host not found") << int(F::HostNotFound) << 0 << QByteArray() << "dns" << true << true;
        QTest::newRow("refused") << int(F::Refused) << 0 << QByteArray() << "offline" << true << true;
        QTest::newRow("cut short") << int(F::ConnectionLost) << 0 << QByteArray() << "offline" << true << true;
        QTest::newRow("tls") << int(F::Secure) << 0 << QByteArray() << "network" << true << true;
        QTest::newRow("unreadable answer") << int(F::BadAnswer) << 0 << QByteArray() << "" << false << false;
    }
    void readingUploads()
    {
        QFETCH(int, failure);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, kind);
        QFETCH(bool, hasError);
        QFETCH(bool, isHTTP);
        TakeUpload::Answer answer;
        answer.failure = TakeUpload::Failure(failure);
        answer.errorText = failure ? QStringLiteral("why") : QString();
        answer.status = status;
        answer.body = body;
        const HTTPAnswerInput in = answerInputFromUpload(answer);
        QCOMPARE(in.errorKind.value_or(QString()), kind);
        QCOMPARE(in.errorText.has_value(), hasError);
        QCOMPARE(in.isHTTP, isHTTP);
        QCOMPARE(in.status, hasError || !isHTTP ? 0 : status);
        QCOMPARE(responseHasTranscript(in), status == 200 && !hasError);
        if (!isHTTP)
            QCOMPARE(classifyHTTPTranscriptionAnswer(in).failureCode, std::optional<QString>("bad_response"));
    }
};

VANTORIX_TEST(HTTPTranscriptionAnswerTest)
#include "tst_HTTPTranscriptionAnswer.moc"
