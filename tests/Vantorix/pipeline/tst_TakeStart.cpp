#include "support/TakeStateDriver.h"
#include "pipeline/DictationFeedback.h"
#include "support/TestRunner.h"

#include "ViewModelHarness.h"

#include "pipeline/TakeLifecycle.h"

#include "foundation/TokenReadAhead.h"

#include <QCoroSignal>
#include <QJsonArray>
#include <QCoreApplication>
#include <QTest>

#include <thread>

using namespace harness;

namespace {
// The on-device engine answers "heard here" and keeps the files it is given.
void engineHears(Harness &h, QStringList &files)
{
    h.roles.engine = [&files](QString file) -> QCoro::Task<std::optional<QString>> {
        files << file;
        co_return QStringLiteral("heard here");
    };
}
} // namespace

class TakeStartTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void refusals_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("toast");
        QTest::newRow("not signed in") << "signedOut"
                                       << "Please sign in to use transcription"
                                       << "";
        QTest::newRow("custom model without direct dictation")
            << "custom"
            << "Ready to record"
            << "Custom OpenRouter models need your key enabled and Server (cloud) dictation selected. Choose a "
               "built-in model for voice chat.";
        QTest::newRow("custom model in an active recording")
            << "custom,direct,upload"
            << "Ready to record"
            << "Custom OpenRouter models need your key enabled and Server (cloud) dictation selected. Choose a "
               "built-in model for voice chat.";
        QTest::newRow("microphone refused") << "noMic"
                                            << "Ready to record"
                                            << "";
    }
    void refusals()
    {
        QFETCH(QString, setup);
        QFETCH(QString, status);
        QFETCH(QString, toast);
        Harness h;
        h.defaults.set("customOpenRouterTranscriptionModels", QString(R"([{"id":"acme/whisper-x","name":"X"}])"));
        if (setup.contains("signedOut")) {
            h.defaults.remove("connected_user_email");
            h.vm->setUserEmail(QString());
        }
        if (setup.contains("custom"))
            h.vm->preferences().setSelectedModel("acme/whisper-x");
        if (setup.contains("direct"))
            h.defaults.setBool("openRouterDirectTranscriptionEnabled", true);
        TakeStateDriver::take(*h.vm).shouldUploadRecording = setup.contains("upload");
        int permissionChecks = 0;
        if (setup.contains("noMic")) {
            h.roles.microphone = [] { return false; };
            h.roles.permissionCheck = [&] { ++permissionChecks; };
        }
        QList<UpgradePrompt> upgrades;
        QObject context;
        h.notifications.observe(kShowUpgradeWindow, &context, [&](const UpgradePrompt &p) { upgrades << p; });
        h.vm->startRecording();
        h.settle();
        QVERIFY(h.capture.startedPaths.isEmpty());
        QVERIFY(!h.vm->isRecording());
        QVERIFY(!h.vm->take().isStartingRecording);
        QCOMPARE(h.vm->permissionStatusMessage(), status);
        QCOMPARE(h.vm->toastMessage(), toast);
        QCOMPARE(upgrades.size(), setup == "signedOut" ? 1 : 0);
        QCOMPARE(permissionChecks, setup == "noMic" ? 1 : 0);
    }

    void startMessage_data()
    {
        QTest::addColumn<bool>("anon");
        QTest::newRow("full") << false;
        QTest::newRow("lite") << true;
    }
    void startMessage()
    {
        QFETCH(bool, anon);
        Harness h;
        h.defaults.setBool("useAnonMode", anon);
        h.vm->preferences().setDictationLanguages({"de", "en"});
        h.vm->translateNextTake(TakeTranslation{"de", "en"});
        h.roles.focus = [] { return ContentViewModel::FocusSnapshot{QVariantMap{{"role", "AXTextField"}}, true}; };
        h.vm->startRecording();
        QCOMPARE(h.capture.startedPaths.size(), 1);
        QVERIFY(QFileInfo(h.capture.startedPaths.first()).fileName().startsWith("recording_"));
        QVERIFY(h.capture.startedPaths.first().contains("/Vantorix/Takes/"));
        QCOMPARE(h.vm->take().recordingURL, std::optional<QString>(h.capture.startedPaths.first()));
        QVERIFY(h.capture.streamsToSocket);
        QVERIFY(h.vm->isRecording());
        QVERIFY(!h.vm->take().isStartingRecording);
        QCOMPARE(h.vm->permissionStatusMessage(), QStringLiteral("Recording..."));
        QCOMPARE(h.socket.lite, anon);
        QCOMPARE(h.socket.starts.size(), 1);
        const QJsonObject m = h.socket.starts.first();
        QCOMPARE(m.value("type").toString(), QStringLiteral("start"));
        QCOMPARE(m.value("sample_rate").toInt(), 16000);
        QCOMPARE(m.value("audio_format").toString(), QStringLiteral("int16"));
        QCOMPARE(m.value("chat_model").toString(), QStringLiteral("chat-x"));
        QCOMPARE(m.value("languages").toArray().size(), 2);
        QCOMPARE(m.value("dictionary").toArray().size(), 3);
        QCOMPARE(m.value("translate").toObject().value("to").toString(), QStringLiteral("en"));
        QCOMPARE(m.value("field").toObject().value("role").toString(), QStringLiteral("AXTextField"));
        QCOMPARE(m.contains("active_app"), !anon);
        QCOMPARE(m.contains("enable_functions"), !anon);
        QVERIFY(!h.vm->take().orvelConsultable); // a text field has focus
    }

    // The start message names the field read afresh at take start (the focus
    // may have moved since the last tick); the microphone does not wait for
    // the read, and the audio of the wait reaches the socket after the
    // message. A take that ends first sends no message.
    void startMessageWaitsForTheFreshField_data()
    {
        QTest::addColumn<bool>("endsFirst");
        QTest::newRow("read in") << false;
        QTest::newRow("take ended first") << true;
    }
    void startMessageWaitsForTheFreshField()
    {
        QFETCH(bool, endsFirst);
        Harness h;
        h.roles.focus = [] { return ContentViewModel::FocusSnapshot{QVariantMap{{"label", "Old"}}, true}; };
        QObject gate;
        h.roles.freshFocus = [&gate]() -> QCoro::Task<FocusSnapshot> {
            co_await qCoro(&gate, &QObject::objectNameChanged);
            co_return FocusSnapshot{QVariantMap{{"label", "New"}}, true};
        };
        h.vm->startRecording();
        QVERIFY(h.vm->isRecording());
        QCOMPARE(h.capture.startedPaths.size(), 1);
        QCOMPARE(h.socket.starts.size(), 0);
        const std::vector<float> samples(160, 0.25f);
        h.capture.deliverSocketAudio(samples);
        QCOMPARE(h.socket.audioFrames, 0);
        if (endsFirst)
            h.vm->releaseCapture();
        gate.setObjectName(QStringLiteral("read"));
        QCoreApplication::processEvents();
        QCOMPARE(h.vm->take().takeField.value_or(QVariantMap()).value("label").toString(), QStringLiteral("New"));
        if (endsFirst) {
            QCOMPARE(h.socket.starts.size(), 0);
            QCOMPARE(h.socket.audioFrames, 0);
            return;
        }
        QCOMPARE(h.socket.starts.size(), 1);
        QCOMPARE(h.socket.starts.first().value("field").toObject().value("label").toString(), QStringLiteral("New"));
        QCOMPARE(h.socket.audioFrames, 160);
        h.capture.deliverSocketAudio(samples);
        QCOMPARE(h.socket.audioFrames, 320);
    }

    // A take for a ready on-device engine the user picked is recorded to its
    // file only: no start message, no frames, no stop; the engine gets the file.
    void onDeviceTakeIsNotStreamed_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("ready");
        QTest::addColumn<bool>("translated");
        QTest::addColumn<bool>("streamed");
        QTest::newRow("local engine ready") << "moonshine" << true << false << false;
        QTest::newRow("local engine not ready") << "moonshine" << false << false << true;
        QTest::newRow("server, whatever the engine says") << "server" << true << false << true;
        QTest::newRow("translation goes to the service") << "moonshine" << true << true << true;
    }
    void onDeviceTakeIsNotStreamed()
    {
        QFETCH(QString, engine);
        QFETCH(bool, ready);
        QFETCH(bool, translated);
        QFETCH(bool, streamed);
        Harness h;
        h.asrEngine = engine;
        h.vm->preferences().setTranslationEnabled(translated);
        h.roles.engineReady = [ready] { return ready; };
        QStringList engineFiles;
        engineHears(h, engineFiles);
        h.vm->startRecording();
        h.clock.advance(TakeLifecycle::kFieldReadWaitMs);
        QVERIFY(h.vm->isRecording());
        QCOMPARE(h.capture.streamsToSocket, streamed);
        QCOMPARE(h.socket.starts.size(), streamed ? 1 : 0);
        if (streamed)
            return;
        const QString file = h.take(2.0);
        h.vm->stopRecordingAndTranscribe();
        QTRY_COMPARE(h.completions, QStringList{"heard here"});
        QCOMPARE(engineFiles, QStringList{file});
        QVERIFY(h.socket.stops.isEmpty());
        QVERIFY(h.posts.isEmpty());
    }

    // A chosen engine that is not ready: each take streams to the service as
    // before, and the user is told why once, not at every take.
    void aNotReadyEngineIsToldOnce()
    {
        Harness h;
        h.asrEngine = "whisperTurbo";
        h.roles.engineReady = [] { return false; };
        h.roles.engineNotReadyReason = QStringLiteral("Whisper isn't ready (its model is still downloading).");
        QStringList toasts;
        QObject::connect(h.vm.get(), &ContentViewModel::toastMessageChanged, h.vm.get(), [&] {
            if (!h.vm->toastMessage().isEmpty())
                toasts << h.vm->toastMessage();
        });
        for (int take = 0; take < 3; ++take) {
            h.vm->startRecording();
            h.clock.advance(TakeLifecycle::kFieldReadWaitMs);
            QVERIFY(h.vm->isRecording());
            QVERIFY(h.capture.streamsToSocket);
            h.vm->cancelRecording();
            h.clock.advance(1000);
            QCoreApplication::processEvents(); // the toast is shown from the event loop
        }
        QCOMPARE(h.socket.starts.size(), 3);
        QTRY_COMPARE(toasts, QStringList{"Whisper isn't ready (its model is still downloading)."});
    }

    // An on-device take whose engine decodes while it is recorded gets the
    // capture's audio; its stream ends unless the engine is asked for the text.
    void onDeviceStreamEndsWithTheTake_data()
    {
        QTest::addColumn<QString>("end");
        QTest::addColumn<bool>("asked");
        QTest::newRow("released: the engine gives the text") << "release" << true;
        QTest::newRow("cancelled") << "cancel" << false;
        QTest::newRow("too short") << "short" << false;
    }
    void onDeviceStreamEndsWithTheTake()
    {
        QFETCH(QString, end);
        QFETCH(bool, asked);
        Harness h;
        h.asrEngine = "moonshine";
        h.roles.engineReady = [] { return true; };
        h.roles.engineStreams = true;
        QStringList engineFiles;
        engineHears(h, engineFiles);
        h.vm->startRecording();
        h.clock.advance(TakeLifecycle::kFieldReadWaitMs);
        QVERIFY(h.capture.streamsToSocket);
        QCOMPARE(h.socket.starts.size(), 0);
        const QString file = h.take(end == "short" ? 0.3 : 2.0);
        QCOMPARE(h.roles.streamedTakes, h.capture.startedPaths);
        if (end == "cancel")
            h.vm->cancelRecording();
        else
            h.vm->stopRecordingAndTranscribe();
        if (asked) {
            QTRY_COMPARE(h.completions, QStringList{"heard here"});
            QCOMPARE(engineFiles, QStringList{file});
            QVERIFY(h.roles.endedStreams.isEmpty());
        } else {
            QTRY_COMPARE(h.roles.endedStreams, QStringList{file});
            QTest::qWait(20);
            QVERIFY(engineFiles.isEmpty());
            QVERIFY(!h.completions.contains("heard here"));
        }
        QVERIFY(h.posts.isEmpty());
    }

    // A read that does not come back holds the start message 1 s at most.
    void startMessageWaitsForTheFieldBounded()
    {
        Harness h;
        QObject gate;
        h.roles.freshFocus = [&gate]() -> QCoro::Task<FocusSnapshot> {
            co_await qCoro(&gate, &QObject::objectNameChanged);
            co_return FocusSnapshot{};
        };
        h.vm->startRecording();
        h.clock.advance(TakeLifecycle::kFieldReadWaitMs - 1);
        QCOMPARE(h.socket.starts.size(), 0);
        h.clock.advance(1);
        QCOMPARE(h.socket.starts.size(), 1);
    }

    void startWatch()
    {
        Harness h;
        h.vm->startRecording();
        QVERIFY(h.vm->hasStartWatch());
        h.clock.advance(4999);
        h.socket.recordingStarted();
        h.clock.advance(10000);
        QVERIFY(!h.eventNames().contains("vantorix.client.websocket.start_timeout"));

        h.vm->releaseCapture();
        TakeStateDriver::take(*h.vm).isStartingRecording = false;
        h.vm->startRecording();
        h.clock.advance(5000);
        const QVariantMap e = h.event("vantorix.client.websocket.start_timeout");
        QCOMPARE(e.value("duration_ms").toLongLong(), 5000);
        QCOMPARE(e.value("error_message").toString(), QStringLiteral("recording_start_timeout"));
    }

    void waitsForTheServer_data()
    {
        QTest::addColumn<int>("connectedAfterMs");
        QTest::addColumn<int>("starts");
        QTest::newRow("in time") << 2900 << 1;
        QTest::newRow("too late") << 3100 << 0;
    }
    void waitsForTheServer()
    {
        QFETCH(int, connectedAfterMs);
        QFETCH(int, starts);
        Harness h;
        h.socket.ready = false;
        h.vm->startRecording();
        QVERIFY(h.socket.starts.isEmpty());
        h.clock.advance(connectedAfterMs);
        if (h.socket.serverConnected)
            h.socket.serverConnected();
        h.settle();
        QCOMPARE(h.socket.starts.size(), starts);
        QVERIFY(h.vm->isRecording());
    }

    void consultableOnlyForUnfocusedDictation_data()
    {
        QTest::addColumn<bool>("chat");
        QTest::addColumn<bool>("focused");
        QTest::addColumn<bool>("consultable");
        QTest::newRow("dictation, nothing focused") << false << false << true;
        QTest::newRow("dictation into a field") << false << true << false;
        QTest::newRow("chat") << true << false << false;
    }
    void consultableOnlyForUnfocusedDictation()
    {
        QFETCH(bool, chat);
        QFETCH(bool, focused);
        QFETCH(bool, consultable);
        Harness h;
        int warmUps = 0;
        h.vm->prepareTake(chat ? RecordingMode::ChatCompletion : RecordingMode::Transcription);
        h.roles.focus = [focused] { return ContentViewModel::FocusSnapshot{std::nullopt, focused}; };
        h.roles.routing = [] { return true; };
        h.roles.routerWarmUp = [&] { ++warmUps; };
        h.vm->startRecording();
        QCOMPARE(h.vm->take().orvelConsultable, consultable);
        QCOMPARE(warmUps, consultable ? 1 : 0);
    }

    void duplicateStartAndStacking()
    {
        Harness h;
        h.take(2.0);
        h.vm->stopRecordingAndTranscribe();
        const QUuid earlier = h.vm->take().pendingNetworkRequest->id;
        TakeStateDriver::take(*h.vm).isStartingRecording = true;
        h.vm->startRecording();
        QVERIFY(h.capture.startedPaths.isEmpty());
        QCOMPARE(h.vm->take().pendingNetworkRequest->retryCount, 0);

        TakeStateDriver::take(*h.vm).isStartingRecording = false;
        h.vm->startRecording();
        QCOMPARE(h.vm->take().pendingNetworkRequest->id, earlier);
        QCOMPARE(h.vm->take().pendingNetworkRequest->retryTrigger, std::optional<QString>("stacked_new_recording"));
        QCOMPARE(h.capture.startedPaths.size(), 1);
    }

    void bluetoothInputSettlesFirst()
    {
        Harness h;
        h.capture.bluetoothOriginal = QStringLiteral("bt-1");
        h.vm->startRecording();
        QVERIFY(h.capture.startedPaths.isEmpty());
        QCOMPARE(h.vm->take().originalInputDeviceId, std::optional<QString>("bt-1"));
        h.clock.advance(400);
        QCOMPARE(h.capture.startedPaths.size(), 1);
        h.vm->releaseCapture();
        h.vm->releaseCapture();
        QCOMPARE(h.capture.restored, QStringList{"bt-1"});
    }

    void captureFailureEndsTheStart()
    {
        Harness h;
        h.capture.startError = QStringLiteral("Invalid hardware audio format");
        h.vm->startRecording();
        h.settle();
        QCOMPARE(h.vm->permissionStatusMessage(), QStringLiteral("Error: Invalid hardware audio format"));
        QVERIFY(!h.vm->isRecording());
        QVERIFY(!h.vm->take().isStartingRecording);
        QVERIFY(h.socket.starts.isEmpty());
    }

    void directDictationSkipsTheSocket_data()
    {
        QTest::addColumn<bool>("translated");
        QTest::newRow("direct") << false;
        QTest::newRow("translation goes to the service") << true;
    }
    void directDictationSkipsTheSocket()
    {
        QFETCH(bool, translated);
        Harness h;
        h.defaults.setBool("openRouterDirectTranscriptionEnabled", true);
        h.vm->preferences().setTranslationEnabled(translated);
        h.vm->startRecording();
        QCOMPARE(h.vm->take().directRecordingModel.has_value(), !translated);
        QCOMPARE(h.capture.streamsToSocket, translated);
        QCOMPARE(h.socket.starts.size(), translated ? 1 : 0);
    }

    void keyReleaseAndTail()
    {
        Harness h;
        h.vm->startRecording();
        h.capture.beforeRelease = 1.0;
        h.vm->stopRecording(12.0);
        QVERIFY(h.vm->hasTailFallback());
        QVERIFY(h.capture.tailStart);
        h.vm->stopRecording(12.5); // a second release changes nothing
        QVERIFY(h.capture.running);
        h.clock.advance(300);
        h.vm->recordingTailFinished("quiet");
        QVERIFY(!h.vm->hasTailFallback());
        QVERIFY(!h.capture.running);
        h.clock.advance(2000); // the fall-back no longer fires
        h.settle();
        QCOMPARE(h.completions, QStringList{QString()}); // no take file written by the fake

        Harness quick;
        quick.vm->startRecording();
        quick.capture.beforeRelease = 0.3;
        quick.vm->stopRecording(std::nullopt);
        QVERIFY(!quick.vm->hasTailFallback());
        QVERIFY(!quick.capture.running);
    }

    // At launch the saved account is restored once the keyring's read is
    // over, without the GUI thread waiting for it; a take asked for before
    // that starts when it is over, and what the key did meanwhile follows.
    void takeBeforeTheAccountIsKnown_data()
    {
        QTest::addColumn<QStringList>("meanwhile");
        QTest::addColumn<bool>("tokenStored");
        QTest::addColumn<int>("starts");
        QTest::addColumn<bool>("recording");
        QTest::newRow("held") << QStringList{"start"} << true << 1 << true;
        QTest::newRow("pressed twice") << QStringList{"start", "start"} << true << 1 << true;
        QTest::newRow("released") << QStringList{"start", "stop"} << true << 1 << false;
        QTest::newRow("stopped by a command") << QStringList{"start", "transcribe"} << true << 1 << false;
        QTest::newRow("cancelled") << QStringList{"start", "cancel"} << true << 0 << false;
        QTest::newRow("signed out") << QStringList{"start"} << false << 0 << false;
    }
    void takeBeforeTheAccountIsKnown()
    {
        QFETCH(QStringList, meanwhile);
        QFETCH(bool, tokenStored);
        QFETCH(int, starts);
        QFETCH(bool, recording);
        Harness h;
        TokenReadAhead keyring;
        keyring.begin();
        ContentViewModel::Services s = h.services();
        s.accessToken = [tokenStored] { return tokenStored ? std::optional<QString>("tok") : std::nullopt; };
        s.whenTokenKnown = [&keyring](QObject *context, std::function<void()> then) {
            keyring.whenAnswered(context, std::move(then));
        };
        h.vm = std::make_unique<ContentViewModel>(s);
        const int refreshes = h.deviceRefreshes; // the harness's own view model's
        h.capture.beforeRelease = 0.3; // a release ends the take without a tail

        for (const QString &step : meanwhile) {
            if (step == "start")
                h.vm->startRecording();
            else if (step == "stop")
                h.vm->stopRecording(std::nullopt);
            else if (step == "transcribe")
                h.vm->stopRecordingAndTranscribe();
            else if (step == "cancel")
                h.vm->cancelRecording();
        }
        h.settle();
        QVERIFY(h.vm->userEmail().isEmpty()); // nothing restored before the answer
        QCOMPARE(h.deviceRefreshes, refreshes);
        QVERIFY(h.capture.startedPaths.isEmpty());
        QVERIFY(!h.vm->isRecording());
        QCOMPARE(h.vm->isTakeStartWaiting(), !meanwhile.contains("cancel"));

        std::thread worker([&keyring] { keyring.finish(); }); // the read answers on its worker
        worker.join();
        h.settle();
        QCOMPARE(h.vm->userEmail(), tokenStored ? QStringLiteral("a@example.com") : QString());
        if (tokenStored)
            QCOMPARE(h.deviceRefreshes, refreshes + 1); // the device's registration follows the account
        QVERIFY(!h.vm->isTakeStartWaiting());
        QCOMPARE(h.capture.startedPaths.size(), starts);
        QCOMPARE(h.capture.running, recording);
        QCOMPARE(h.vm->isRecording(), recording);
        if (!tokenStored)
            QCOMPARE(h.vm->permissionStatusMessage(), QStringLiteral("Please sign in to use transcription"));

        // Once the account is known a take starts at once.
        if (!recording && tokenStored) {
            h.vm->startRecording();
            QCOMPARE(h.capture.startedPaths.size(), starts + 1);
        }
    }
};

VANTORIX_TEST(TakeStartTest)
#include "tst_TakeStart.moc"
