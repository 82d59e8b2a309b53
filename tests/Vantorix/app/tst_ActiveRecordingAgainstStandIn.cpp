// The active recording mode through the program's own wiring against the
// stand-in: the service's "recording_command" starts a microphone take at
// once, the bar's stop ends it, and the take goes whole to
// "/vantorix/recordings/upload". Only a confirmed upload deletes the take.

#include "support/StandInDictation.h"
#include "support/TestRunner.h"

#include "app/ChatWiring.h"
#include "app/RecordingModesWiring.h"

#include <QFile>

using devservice::FailureRule;

class ActiveRecordingAgainstStandIn : public standin::RigTest {
    Q_OBJECT

    // The service's switch, the take played whole, then the bar's stop; the take's file.
    QString recordAndStop(const QVariantMap &command)
    {
        rig->beginTake(2.5);
        wiring::ProgramRecordingModes &modes = *rig->shell->chat->recordingModes;
        modes.activateRecordingMode(QString(), QVariantMap{{QStringLiteral("recording_command"), command}});
        if (!QTest::qWaitFor([this] { return rig->vm().isRecording(); }, 5000))
            return {};
        const QString file = rig->vm().take().recordingURL.value_or(QString());
        if (!QTest::qWaitFor([this] { return rig->played.load(); }, 10000))
            return {};
        modes.stopActiveRecordingMode()();
        if (rig->vm().hasTailFallback())
            rig->clock().advance(1400);
        return file;
    }

private Q_SLOTS:
    void takeReachesTheRecordingsEndpointWithItsFields()
    {
        const QString file = recordAndStop(
            {{"recording_id", "rec-9"}, {"title", "Weekly review"}, {"quality", "high"}, {"description", "x"}});
        QVERIFY(!file.isEmpty());
        QTRY_COMPARE(rig->state().requestsTo("POST", "/vantorix/recordings/upload").size(), 1);
        const auto request = rig->state().requestsTo("POST", "/vantorix/recordings/upload").first();
        QCOMPARE(request.formFields.value("recording_id"), QStringLiteral("rec-9"));
        QCOMPARE(request.formFields.value("title"), QStringLiteral("Weekly review"));
        QCOMPARE(request.formFields.value("quality"), QStringLiteral("high"));
        QCOMPARE(request.formFields.value("description"), QString());
        QCOMPARE(request.formFields.value("device_id"), rig->app().sessionManager().deviceID());
        QCOMPARE(request.formFields.value("duration_seconds"), QStringLiteral("3")); // 2.5 s, halves up
        QVERIFY(request.header("Content-Type").startsWith("multipart/form-data; boundary="));
        QCOMPARE(request.status, 200);
        QTRY_COMPARE(rig->vm().toastMessage(), QStringLiteral("✅ Recording uploaded successfully"));
        QVERIFY(!rig->vm().isActiveRecordingMode());
        QVERIFY(!rig->vm().isTranscribing());
        QVERIFY(!QFile::exists(file));
        // The take's own WAV bytes, whole (2.5 s at 16 kHz, 16 bits, mono and more).
        QVERIFY(request.formFile.startsWith("RIFF"));
        QVERIFY(request.formFile.size() > 2 * 16000 * 2);
    }

    // Only a confirmed upload deletes the take; every other answer keeps it.
    void unconfirmedAnswersKeepTheTake_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("toast");
        QTest::newRow("500") << 500 << QByteArray(R"({"success":false})")
                             << QStringLiteral("❌ Upload failed (Status: 500)");
        QTest::newRow("200, success as text")
            << 200 << QByteArray(R"({"success":"true"})") << QStringLiteral("❌ Upload completed but may have failed");
        QTest::newRow("201, empty body") << 201 << QByteArray()
                                         << QStringLiteral("❌ Upload completed but may have failed");
    }
    void unconfirmedAnswersKeepTheTake()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, toast);
        rig->beginTake(2.5);
        FailureRule rule;
        rule.method = QStringLiteral("POST");
        rule.path = QStringLiteral("/vantorix/recordings/upload");
        rule.status = status;
        rule.body = body;
        rig->state().addFailure(rule);
        wiring::ProgramRecordingModes &modes = *rig->shell->chat->recordingModes;
        modes.activateRecordingMode(QString(), {{"recording_command", QVariantMap{{"recording_id", "rec-5"}}}});
        QTRY_VERIFY(rig->vm().isRecording());
        const QString file = rig->vm().take().recordingURL.value_or(QString());
        QTRY_VERIFY(rig->played.load());
        modes.stopActiveRecordingMode()();
        if (rig->vm().hasTailFallback())
            rig->clock().advance(1400);
        QTRY_COMPARE(rig->vm().toastMessage(), toast);
        QVERIFY(!rig->vm().isActiveRecordingMode());
        QVERIFY(QFile::exists(file));
        QFile::remove(file);
    }

    // The text marker a model may write only offers the recording.
    void textMarkerDoesNotStartTheMicrophone()
    {
        rig->beginTake(1.0);
        wiring::ProgramRecordingModes &modes = *rig->shell->chat->recordingModes;
        QString offered;
        std::function<void()> accept;
        modes.activeRecording().setAskToRecord([&](const QString &title, std::function<void()> yes) {
            offered = title;
            accept = std::move(yes);
        });
        modes.activateRecordingMode(QStringLiteral("Sure. __RECORDING_MODE_ACTIVATE__:rec-1:standard:Notes:x"), {});
        QCOMPARE(offered, QStringLiteral("Notes"));
        QVERIFY(!rig->vm().isActiveRecordingMode());
        QVERIFY(!rig->vm().isRecording());
        accept();
        QVERIFY(rig->vm().isActiveRecordingMode());
        QTRY_VERIFY(rig->vm().isRecording());
        modes.activeRecording().setAskToRecord({});
    }
};

VANTORIX_TEST(ActiveRecordingAgainstStandIn)
#include "tst_ActiveRecordingAgainstStandIn.moc"
