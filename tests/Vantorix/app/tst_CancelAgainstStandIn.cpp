// The cancel key at every stage of a take, against the stand-in: afterwards no
// take file is left, no answer that still comes in is inserted, no request is
// left open and the pipeline is idle.

#include "support/StandInDictation.h"

#include "AudioFixtures.h"
#include "audio/UnsentRecordings.h"
#include "support/TestRunner.h"

using devservice::FailureAction;
using devservice::FailureRule;

class CancelAgainstStandIn : public standin::RigTest {
    Q_OBJECT

    // A late HTTP answer: the real transcript, 400 ms after the upload.
    void delayHTTPAnswers()
    {
        FailureRule rule;
        rule.method = "POST";
        rule.path = "/vantorix/transcribe";
        rule.action = FailureAction::Delay;
        rule.delayMs = 400;
        rule.times = -1;
        rig->state().addFailure(rule);
    }

private Q_SLOTS:

    void cancelAtEveryStage_data()
    {
        QTest::addColumn<QString>("stage");
        QTest::addColumn<bool>("socketTake"); // the socket heard the take and must hear the cancel
        QTest::newRow("waiting for the socket to be ready") << "starting" << false;
        QTest::newRow("recording") << "recording" << true;
        QTest::newRow("trailing speech") << "tail" << true;
        QTest::newRow("awaiting the socket's answer") << "socket" << true;
        QTest::newRow("awaiting the HTTP answer") << "http" << false;
        QTest::newRow("second attempt running") << "hedged" << true;
    }
    void cancelAtEveryStage()
    {
        QFETCH(QString, stage);
        QFETCH(bool, socketTake);
        // Only speech before the release makes the microphone stay open for what follows it.
        QString speech;
        if (stage == "tail") {
            if (!fixtures::toolsAvailable())
                QSKIP("espeak-ng and sox make the spoken take");
            speech = fixtures::speechWav(rig->dir.path(), "please write this down for me", 0.5);
            QVERIFY(!speech.isEmpty());
        }
        rig->beginTake(2.0, WavFileAudioInput::Pace::realTime, speech);
        rig->state().scriptTranscription("must not be inserted");
        rig->socket->silentAfterStop = true;
        delayHTTPAnswers();
        if (stage == "starting") {
            rig->socket->sendConnected = false;
            rig->socket->closeAll(); // the pipeline connects afresh and is never greeted
            QTRY_VERIFY(!rig->app().socket().isConnected());
        }
        if (stage == "http")
            rig->vm().preferences().setUseWebSocket(false);

        rig->shell->takeControl->handleHotkeyPress();
        QTRY_VERIFY(rig->vm().isRecording());
        QVERIFY(rig->vm().take().recordingURL);
        if (stage == "recording") {
            QTRY_VERIFY(!rig->socketTakes().isEmpty() && rig->socketTakes().first().frames.size() >= 2);
        } else if (stage == "tail") {
            // Released mid-sentence: the microphone stays open for the rest.
            QTest::qWait(1000);
            QVERIFY(!rig->played.load());
            rig->release(false);
            QVERIFY(rig->vm().hasTailFallback());
        } else if (stage != "starting") {
            QTRY_VERIFY(rig->played.load());
            rig->release();
            if (stage == "socket" || stage == "hedged")
                QTRY_VERIFY(!rig->socketTakes().isEmpty() && !rig->socketTakes().first().stop.isEmpty());
            if (stage == "http")
                QTRY_COMPARE(rig->uploads(), 1);
            if (stage == "hedged") {
                rig->advance(3000, 100);
                QTRY_COMPARE(rig->uploads(), 1);
            }
        }
        std::optional<QUuid> requestId;
        if (rig->vm().take().pendingNetworkRequest)
            requestId = rig->vm().take().pendingNetworkRequest->id;

        rig->shell->takeControl->cancelRecording();
        QTRY_VERIFY(!rig->vm().isRecording() && !rig->vm().isTranscribing());
        QCOMPARE(rig->vm().permissionStatusMessage(), QString("Recording canceled"));

        // Everything that was still on its way arrives now; none of it counts.
        rig->socket->sendConnected = true;
        rig->socket->greetAll();
        rig->socket->answerStopped("late socket answer");
        rig->advance(10000, 500); // every timer the take armed has come due
        QTest::qWait(600); // the late HTTP answer has come and gone

        QCOMPARE(rig->pasted(), QStringList());
        QCOMPARE(rig->takeFiles(), QStringList());
        QVERIFY(rig->app().unsent().pendingTakes().isEmpty());
        QVERIFY(!rig->vm().take().pendingNetworkRequest);
        QVERIFY(!rig->vm().isTranscribing());
        QCOMPARE(rig->vm().permissionStatusMessage(), QString("Recording canceled"));
        if (requestId) {
            QVERIFY(!rig->vm().hasHTTPTask(*requestId));
            QVERIFY(!rig->vm().hasHedgeHTTPTask(*requestId));
        }
        QVERIFY(!rig->vm().hasTimeoutTask() && !rig->vm().hasHedgeTask() && !rig->vm().hasTailFallback());
        // No take was opened on the socket after the cancel, and the one it heard was cancelled.
        const auto takes = rig->socketTakes();
        QCOMPARE(takes.size(), socketTake ? 1 : 0);
        if (socketTake)
            QCOMPARE(takes.first().cancel.value("reason").toString(), QString("client_cancel"));
        const QStringList events = rig->clientEventNames();
        QVERIFY2(!events.contains("vantorix.client.response.received"), qPrintable(events.join(", ")));
    }
};

VANTORIX_TEST(CancelAgainstStandIn)
#include "tst_CancelAgainstStandIn.moc"
