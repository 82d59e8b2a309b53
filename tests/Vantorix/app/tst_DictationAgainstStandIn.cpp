// Whole takes through the running program's pipeline against the stand-in:
// the socket road, the HTTP fallback, the hedged second attempt and the retry
// at their times, one delivery when both attempts answer, and a take that is
// never answered kept for re-delivery.

#include "support/StandInDictation.h"

#include "pipeline/HTTPTranscriptionRequest.h"

#include "audio/UnsentRecordings.h"
#include "insertion/AppSettings.h"
#include "audio/UnsentResender.h"
#include "support/TestRunner.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QScopeGuard>

using devservice::FailureAction;
using devservice::FailureRule;

namespace {

FailureRule transcribeRule(FailureAction action, int delayMs = 0)
{
    FailureRule rule;
    rule.method = "POST";
    rule.path = "/vantorix/transcribe";
    rule.action = action;
    rule.delayMs = delayMs;
    rule.times = -1;
    return rule;
}

} // namespace

class DictationAgainstStandIn : public standin::RigTest {
    Q_OBJECT

private Q_SLOTS:

    void socketTakeEndToEnd()
    {
        rig->beginTake(1.5);
        rig->state().scriptTranscription("hello from the stand in");
        const QString file = rig->recordWholeFile();
        QVERIFY(!file.isEmpty());

        QTRY_COMPARE(rig->pasted(), QStringList{"hello from the stand in"});
        QTRY_VERIFY(!QFileInfo::exists(file));
        QCOMPARE(rig->vm().permissionStatusMessage(), QString("Transcription complete"));
        QCOMPARE(rig->uploads(), 0);

        // The socket heard the whole file, as 16-bit samples, and answered the stop's id.
        const auto takes = rig->socketTakes();
        QCOMPARE(takes.size(), 1);
        const auto &take = takes.first();
        QCOMPARE(take.start.value("device_id").toString(), rig->app().sessionManager().deviceID());
        QCOMPARE(take.start.value("sample_rate").toInt(), 16000);
        const qsizetype expectedBytes = qsizetype(1.5 * 16000 * 2);
        QVERIFY2(take.audio().size() >= expectedBytes * 9 / 10 && take.audio().size() <= expectedBytes * 11 / 10,
                 qPrintable(QString::number(take.audio().size())));
        const QString requestId = take.stop.value("request_id").toString();
        QVERIFY(!requestId.isEmpty());

        // Telemetry: what the client sent is what the stand-in received, in order.
        QCOMPARE(rig->clientEventNames(),
                 (QStringList{"vantorix.client.response.received", "vantorix.client.paste.triggered"}));
        QTRY_VERIFY2(rig->standInGotEvents(rig->clientEventNames()), qPrintable(rig->standInEventNames().join(", ")));
        const QJsonObject received = rig->state().telemetryEvents().first();
        QCOMPARE(received.value("request_id").toString(), requestId);
        QCOMPARE(received.value("transport").toString(), QString("websocket"));
        // The text went into the focused field by its selected text; the
        // insertion's diagnostics ride along.
        const QJsonObject paste = rig->state().telemetryEvents().at(1);
        QCOMPARE(paste.value("request_id").toString(), requestId);
        const QJsonObject metadata = paste.value("metadata").toObject();
        QCOMPARE(metadata.value("method").toString(), QString("ax_selected_text"));
        QCOMPARE(metadata.value("target_app").toString(), QString("Notes"));
        QCOMPARE(metadata.value("text_length").toInt(), 23);
        QCOMPARE(metadata.value("target_source").toString(), QString("remembered"));
        QCOMPARE(metadata.value("focus_role").toString(), QString("text"));
        QVERIFY(metadata.contains("paste_ms"));
        QVERIFY(metadata.contains("keyboard_insertion"));
        QVERIFY(metadata.contains("chromium_app"));
    }

    void lostSocketFallsBackToHTTP()
    {
        rig->beginTake(1.5);
        rig->socket->dropAfterFrames = 2;
        rig->state().scriptTranscription("sent as a file");
        const QString file = rig->recordWholeFile();
        QVERIFY(!file.isEmpty());

        QTRY_COMPARE(rig->pasted(), QStringList{"sent as a file"});
        QCOMPARE(rig->uploads(), 1);
        const auto upload = rig->state().requestsTo("POST", "/vantorix/transcribe").first();
        QVERIFY(!upload.formFields.value("request_id").isEmpty());
        QVERIFY(upload.formFile.size() > 1000);
        QTRY_VERIFY(!QFileInfo::exists(file));
        QVERIFY(rig->clientEventNames().contains("vantorix.client.websocket.disconnect_during_capture"));
        // Every event of the take reaches the service (before the next take counts its own).
        QTRY_VERIFY2(rig->standInGotEvents(rig->clientEventNames()), qPrintable(rig->standInEventNames().join(", ")));
    }

    // A socket that never answers: the second attempt goes out at twice the
    // expected latency, the time-out hands the take to it without a third
    // upload, and when nothing answers at all the take is kept for later.
    void silentSocketHedgesThenRetriesThenKeepsTheTake()
    {
        rig->beginTake(3.5); // long enough to be kept
        rig->socket->silentAfterStop = true;
        rig->state().addFailure(transcribeRule(FailureAction::Stall));
        const QString file = rig->recordWholeFile();
        QVERIFY(!file.isEmpty());
        QTRY_COMPARE(rig->socketTakes().size(), 1);
        QTRY_VERIFY(!rig->socketTakes().first().stop.isEmpty());
        QVERIFY(rig->vm().take().pendingNetworkRequest);
        const double seconds = rig->vm().take().pendingNetworkRequest->recordedDurationSeconds;
        const qint64 hedgeAt = qint64(std::max(2 * (800 + 15 * seconds), 1500.0));
        const qint64 timeoutAt = qint64(std::max(6000.0, 1500 + 1.8 * seconds * 1000));

        rig->advance(hedgeAt - 10, 100);
        QCOMPARE(rig->uploads(), 0);
        rig->advance(20, 20);
        QTRY_COMPARE(rig->uploads(), 1);
        const auto hedge = rig->state().requestsTo("POST", "/vantorix/transcribe").first();
        QCOMPARE(hedge.formFields.value("request_id"), rig->socketTakes().first().stop.value("request_id").toString());

        rig->advance(timeoutAt - hedgeAt);
        QTRY_VERIFY(!rig->socketTakes().first().cancel.isEmpty());
        QCOMPARE(rig->socketTakes().first().cancel.value("reason").toString(), QString("adaptive_timeout"));
        QCOMPARE(rig->vm().take().pendingNetworkRequest->transport, QString("http-hedge"));
        QTest::qWait(50);
        QCOMPARE(rig->uploads(), 1);

        // The stalled second attempt ends at its deadline, counted from when it
        // went out (just after hedgeAt), and the take is kept for later.
        const qint64 deadline = qint64(httpTranscriptionTimeoutSeconds(seconds) * 1000);
        rig->advance(hedgeAt + deadline - timeoutAt - 500, 500);
        QVERIFY(rig->vm().take().pendingNetworkRequest);
        rig->advance(1000, 500);
        QTRY_VERIFY(!rig->vm().take().pendingNetworkRequest);
        QVERIFY(rig->pasted().isEmpty());
        QVERIFY(!rig->vm().isTranscribing());
        QCOMPARE(rig->app().unsent().pendingTakes().size(), 1);
        QCOMPARE(rig->app().unsent().readInfo(rig->app().unsent().pendingTakes().first()).reason, QString("timeout"));

        const QStringList expected{"vantorix.client.hedge.started", "vantorix.client.response.failed",
                                   "vantorix.client.unsent.kept"};
        for (const QString &name : expected)
            QVERIFY2(rig->clientEventNames().contains(name), qPrintable(rig->clientEventNames().join(", ")));
        QTRY_VERIFY2(rig->standInGotEvents(rig->clientEventNames()), qPrintable(rig->standInEventNames().join(", ")));
        rig->app().unsent().removeAll();
    }

    // The socket stays silent past its time-out while the second attempt's
    // answer is slow: after the socket gives up the take waits on the second
    // attempt alone (no third upload), and its late answer is the text, once.
    void slowSecondAttemptAnswersAfterTheSocketGaveUp()
    {
        rig->beginTake(1.5);
        rig->socket->silentAfterStop = true;
        // Held back far longer than the hand-driven clock takes to reach the
        // time-out, however loaded the machine is.
        const int uploadDelayMs = 8000;
        rig->state().addFailure(transcribeRule(FailureAction::Delay, uploadDelayMs));
        rig->state().scriptTranscription("after the socket gave up");
        QVERIFY(!rig->recordWholeFile().isEmpty());
        QTRY_VERIFY(!rig->socketTakes().isEmpty() && !rig->socketTakes().first().stop.isEmpty());
        const double seconds = rig->vm().take().pendingNetworkRequest->recordedDurationSeconds;
        const qint64 hedgeAt = qint64(std::max(2 * (800 + 15 * seconds), 1500.0));
        const qint64 timeoutAt = qint64(std::max(6000.0, 1500 + 1.8 * seconds * 1000));

        rig->advance(hedgeAt + 10, 100);
        QTRY_COMPARE(rig->uploads(), 1);
        rig->advance(timeoutAt - hedgeAt, 100);
        QTRY_VERIFY(!rig->socketTakes().first().cancel.isEmpty());
        QCOMPARE(rig->socketTakes().first().cancel.value("reason").toString(), QString("adaptive_timeout"));
        // Still waiting, now on the second attempt only.
        QVERIFY(rig->vm().take().pendingNetworkRequest);
        QCOMPARE(rig->vm().take().pendingNetworkRequest->transport, QString("http-hedge"));
        QVERIFY(rig->vm().isTranscribing());

        QTRY_COMPARE_WITH_TIMEOUT(rig->pasted(), QStringList{"after the socket gave up"}, uploadDelayMs + 20000);
        QVERIFY(!rig->vm().take().pendingNetworkRequest);
        QCOMPARE(rig->uploads(), 1);
        QCOMPARE(rig->clientEventNames().count("vantorix.client.response.received"), 1);
        QVERIFY(rig->app().unsent().pendingTakes().isEmpty());
    }

    // Without a second attempt (an on-device engine is chosen) a silent socket
    // hands the take to HTTP exactly at the time-out.
    void silentSocketRetriesOverHTTPAtTheTimeOut()
    {
        rig->app().settings().setAgentASREngine("on-device");
        const auto restore = qScopeGuard([this] { rig->app().settings().setAgentASREngine("server"); });
        rig->beginTake(1.5);
        rig->socket->silentAfterStop = true;
        rig->state().scriptTranscription("after the time-out");
        QVERIFY(!rig->recordWholeFile().isEmpty());
        QTRY_VERIFY(!rig->socketTakes().isEmpty() && !rig->socketTakes().first().stop.isEmpty());
        QVERIFY(!rig->vm().hasHedgeTask());
        const double seconds = rig->vm().take().pendingNetworkRequest->recordedDurationSeconds;
        const qint64 timeoutAt = qint64(std::max(6000.0, 1500 + 1.8 * seconds * 1000));

        rig->advance(timeoutAt - 10, 100);
        QTest::qWait(20);
        QCOMPARE(rig->uploads(), 0);
        rig->advance(20, 20);
        QTRY_COMPARE(rig->pasted(), QStringList{"after the time-out"});
        QCOMPARE(rig->uploads(), 1);
        QCOMPARE(rig->socketTakes().first().cancel.value("reason").toString(), QString("adaptive_timeout"));
        const QStringList events = rig->clientEventNames();
        QVERIFY2(events.indexOf("vantorix.client.retry.http_fallback") >= 0
                     && events.indexOf("vantorix.client.retry.http_fallback")
                         < events.indexOf("vantorix.client.response.received"),
                 qPrintable(events.join(", ")));
        QTRY_VERIFY2(rig->standInGotEvents(events), qPrintable(rig->standInEventNames().join(", ")));
    }

    void bothAttemptsAnswerOnce_data()
    {
        QTest::addColumn<bool>("socketFirst");
        QTest::newRow("second attempt answers first") << false;
        QTest::newRow("socket answers first") << true;
    }
    void bothAttemptsAnswerOnce()
    {
        QFETCH(bool, socketFirst);
        rig->beginTake(1.5);
        rig->socket->silentAfterStop = true;
        // The upload's answer is held back long enough that the socket's,
        // sent once the upload arrived, comes first however loaded the
        // machine is.
        const int uploadDelayMs = 2000;
        if (socketFirst)
            rig->state().addFailure(transcribeRule(FailureAction::Delay, uploadDelayMs));
        rig->state().scriptTranscription("from the second attempt");
        QVERIFY(!rig->recordWholeFile().isEmpty());
        QTRY_VERIFY(!rig->socketTakes().isEmpty() && !rig->socketTakes().first().stop.isEmpty());

        rig->advance(3000, 100); // past the second attempt's start
        QTRY_COMPARE(rig->uploads(), 1);
        if (socketFirst) {
            QCOMPARE(rig->socket->answerStopped("from the socket"), 1);
            QTRY_COMPARE(rig->pasted(), QStringList{"from the socket"});
        } else {
            QTRY_COMPARE(rig->pasted(), QStringList{"from the second attempt"});
            QCOMPARE(rig->socket->answerStopped("from the socket"), 1);
        }
        QTest::qWait(socketFirst ? uploadDelayMs + 500 : 500); // the loser's answer has come and gone
        QCOMPARE(rig->pasted().size(), 1);
        QCOMPARE(rig->clientEventNames().count("vantorix.client.response.received"), 1);
    }

    // Socket answers that must not end the take, and errors that hand it to HTTP.
    void socketAnswersAndErrors_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("expected");
        QTest::newRow("answer for another request") << "stale"
                                                    << "by the second attempt";
        QTest::newRow("error naming the take") << "error-with-id"
                                               << "at once";
        QTest::newRow("error naming no take") << "error-without-id"
                                              << "at once";
    }
    void socketAnswersAndErrors()
    {
        QFETCH(QString, control);
        QFETCH(QString, expected);
        rig->beginTake(1.5);
        if (control == "stale")
            rig->socket->answerRequestId = QStringLiteral("6f1c2a8e-0000-4000-8000-000000000000");
        else
            rig->socket->errorOnStop = devservice::TranscriptionSocketServer::StopError{"Transcription failed upstream",
                                                                                        control == "error-with-id"};
        if (control == "stale")
            rig->state().scriptTranscription("heard by the socket");
        rig->state().scriptTranscription("over http");
        QVERIFY(!rig->recordWholeFile().isEmpty());
        QTRY_VERIFY(!rig->socketTakes().isEmpty() && rig->socketTakes().first().answered);

        if (expected == "at once") {
            QTRY_COMPARE(rig->pasted(), QStringList{"over http"});
            QVERIFY(rig->clientEventNames().contains("vantorix.client.retry.http_fallback"));
        } else {
            QTest::qWait(200);
            QVERIFY(rig->pasted().isEmpty());
            rig->advance(3000, 100);
            QTRY_COMPARE(rig->pasted(), QStringList{"over http"});
        }
        QCOMPARE(rig->uploads(), 1);
    }
};

VANTORIX_TEST(DictationAgainstStandIn)
#include "tst_DictationAgainstStandIn.moc"
