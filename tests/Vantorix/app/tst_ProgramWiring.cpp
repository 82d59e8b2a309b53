// The program's own dictation wiring (the shell main builds) against the
// stand-in: what it leaves unconnected, texts whose next step has no service,
// a silent service at the network time-out, a microphone that fails or opens
// late, the start cue's setting, the re-delivery of kept takes, the voice
// shortcuts' phrases in the dictionary, word counts and recognised speech.

#include "support/FeatureRig.h"
#include "support/StandInDictation.h"

#include "AudioFixtures.h"

#include "audio/DictationSounds.h"
#include "audio/UnsentRecordings.h"
#include "foundation/SessionCredentialStore.h"
#include "voicecommands/core/VoiceShortcutList.h"
#include "support/TestRunner.h"
#include "support/WordEdits.h"

#include "platform/NotificationCenter.h"
#include "platform/audio/memory/MemoryAudioInput.h"
#include "platform/memory/MemoryPermissions.h"
#include "app/ChatWiring.h"
#include "app/TrayWiring.h"
#include "platform/ScreenProvider.h"
#include "shell/Feature.h"
#include "app/PipelineRoles.h"
#include "app/RecordingModesWiring.h"

#include "Holdwell/store/ClipboardProjectsHub.h"
#include "api/RuntimeConfigManager.h"
#include "clipboard/core/ProjectsStore.h"
#include "transcription/TranscriptionModelCatalog.h"

#include <QCoroTask>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QJsonArray>
#include <QSignalSpy>

using devservice::FailureAction;
using devservice::FailureRule;

namespace {

using testsupport::wordEdits;
using testsupport::wordsOf;

} // namespace

class ProgramWiring : public standin::RigTest {
    Q_OBJECT

    std::unique_ptr<MemoryAudioInput> mic;

    // A microphone the test sets up, in place of the file (before the press).
    MemoryAudioInput &useMemoryMicrophone()
    {
        mic = std::make_unique<MemoryAudioInput>();
        rig->app().useMicrophone(mic.get());
        return *mic;
    }

private Q_SLOTS:
    void init()
    {
        rig->keepResender = false;
        rig->transferTimeoutMs = 0;
    }
    void cleanup()
    {
        rig->endTake();
        mic.reset();
        rig->app().unsent().removeAll();
        UserDefaults &d = rig->app().defaults();
        for (const char *key : {"sendToChatGPTEnabled", "agentCommandEnabled", "dictationSoundsEnabled",
                                "total_words_transcribed", "total_time_saved", "dailyProductivityWords"})
            d.remove(QString::fromLatin1(key));
    }

    // The services the launch uses make their requests through the one
    // network manager of the program (Qt runs an HTTP thread for each
    // manager): the REST client, the runtime configuration, the clipboard
    // projects and the model catalogue.
    void launchServicesShareOneNetworkManager()
    {
        rig->beginTake(); // the program's pipeline, with its model catalogue
        AppServices &app = rig->app();
        QStringList paths;
        QObject listening;
        connect(&app.network(), &QNetworkAccessManager::finished, &listening,
                [&paths](QNetworkReply *reply) { paths << reply->url().path(); });
        const auto settle = [](QCoro::Task<> task) {
            try {
                QCoro::waitFor(std::move(task));
            } catch (const std::exception &) {
                // An error answer still came through the manager.
            }
        };
        settle(app.runtimeConfig().refresh());
        settle([](APIService &api) -> QCoro::Task<> { co_await api.fetchUserProfile(); }(app.api()));
        ClipboardProjectsHub hub;
        app.projects().bindHub(hub);
        settle(app.projects().loadProjects());
        rig->vm().preferences().catalog().fetchTranscriptionModels();
        QTRY_VERIFY(paths.contains(QStringLiteral("/vantorix/models")));
        for (const char *path : {"/vantorix/runtime-config", "/api/vantorix/user/me", "/api/vantorix/projects"})
            QVERIFY2(paths.contains(QLatin1String(path)), qPrintable(paths.join(QLatin1Char(' '))));
    }

    // The launch's line for the notch island says what it does on a desktop
    // whose screens have no camera notch (none here has one).
    void notchIslandsLaunchLineOnAScreenWithoutANotch()
    {
        AppServices &app = rig->app();
        for (const ScreenInfo &screen : app.screens().screens())
            QCOMPARE(screen.safeAreaTop, 0.0);
        testsupport::FeatureRig features(app);
        const std::unique_ptr<Feature> island = wiring::notchIslandFeature(features.context);
        QCOMPARE(island->name(),
                 QStringLiteral("notch island (no screen has a notch: takes show on the floating bar)"));
    }

    // Every hook of the router and every role of the view model that the
    // program leaves unconnected, for the subsystem that is to provide it.
    // Providing one shrinks the list; one that becomes unwired fails here.
    void hooksLeftUnset()
    {
        rig->beginTake();
        const QStringList router = rig->shell->router->unsetHooks();
        const QStringList viewModel = rig->vm().unwiredRoles();
        qInfo().noquote() << "Router hooks not connected:" << router.join(QStringLiteral(", "));
        qInfo().noquote() << "View model roles not available:" << viewModel.join(QStringLiteral(", "));

        // The command line has no desktop window: a spoken dictionary phrase is dictation there.
        const QStringList routerMayBeUnset{"dictionaryTriggerAction", "handleDictionaryTrigger", "applyTextRules"};
        // The permissions are the tray application's (this pipeline is the command line's).
        const QStringList viewModelMayBeUnset{"permissions"};
        for (const QString &hook : router)
            QVERIFY2(routerMayBeUnset.contains(hook), qPrintable("router hook left unset: " + hook));
        for (const QString &hook : viewModel)
            QVERIFY2(viewModelMayBeUnset.contains(hook), qPrintable("view model hook left unset: " + hook));
        // The take modes' role is set: its chat side sends voice chat, its
        // call recording side runs the active recording mode.
        QVERIFY(!viewModel.contains(QStringLiteral("recording modes")));
        QVERIFY(rig->shell->chat && rig->shell->chat->recordingModes);
    }

    // The audio engine is prepared when the key goes down, and again once the
    // take has released the microphone, so the next take starts quickly.
    void audioEngineIsPreparedBetweenTakes()
    {
        rig->beginTake();
        const wiring::AudioMicrophoneSetup &microphone = rig->shell->microphoneSetup();
        QCOMPARE(microphone.warmUps(), 0);
        rig->state().scriptTranscription(QStringLiteral("ready when you are"));
        QVERIFY(!rig->recordWholeFile().isEmpty());
        QCOMPARE(microphone.warmUps(), 1);
        QTRY_COMPARE(rig->pasted(), QStringList{QStringLiteral("ready when you are")});
        rig->advance(200, 50);
        QTRY_COMPARE(microphone.warmUps(), 2);
    }

    // A take that finds the microphone not authorised leaves the reason in
    // the status line and prepares nothing; once authorised, it prepares.
    void microphoneStatusFollowsItsAuthorisation_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("warmUps");
        using S = Permissions::Status;
        QTest::newRow("denied") << int(S::Denied) << "Microphone permission denied. Enable in Settings." << 0;
        QTest::newRow("restricted") << int(S::Restricted) << "Microphone access restricted" << 0;
        QTest::newRow("not determined") << int(S::NotDetermined)
                                        << "Microphone permission required. Please complete onboarding." << 0;
        QTest::newRow("authorised") << int(S::Authorized) << "Ready to record" << 1;
    }
    void microphoneStatusFollowsItsAuthorisation()
    {
        QFETCH(int, status);
        QFETCH(QString, line);
        QFETCH(int, warmUps);
        rig->beginTake();
        rig->vm().showMicrophoneStatus(QStringLiteral("before"));
        MemoryPermissions permissions;
        permissions.microphone = Permissions::Status(status);
        wiring::AudioMicrophoneSetup setup([this] { return rig->app().microphone(); }, &permissions);
        setup.attach(rig->vm());
        setup.checkPermissionAndSetup();
        QCOMPARE(setup.warmUps(), warmUps);
        QTRY_COMPARE(rig->vm().permissionStatusMessage(), line);
    }

    // A step that is switched off or whose service is not connected is not
    // available: the text goes on to insertion.
    void unconnectedStepsFallThroughToInsertion_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("sendToOn");
        QTest::addColumn<bool>("agentOn");
        QTest::newRow("agent trigger switched off") << "Agent, the file is ready" << false << false;
        QTest::newRow("send-to switched off") << "chat with Anna at noon" << false << true;
        QTest::newRow("command mode phrase") << "start listening" << false << true;
    }
    void unconnectedStepsFallThroughToInsertion()
    {
        QFETCH(QString, text);
        QFETCH(bool, sendToOn);
        QFETCH(bool, agentOn);
        rig->app().defaults().setBool("sendToChatGPTEnabled", sendToOn);
        rig->app().defaults().setBool("agentCommandEnabled", agentOn);
        rig->beginTake(1.5);
        rig->state().scriptTranscription(text);
        QVERIFY(!rig->recordWholeFile().isEmpty());
        QTRY_COMPARE(rig->pasted(), QStringList{text});
        QVERIFY(rig->vm().executedCommandIcon().isEmpty()); // no flash for a step that did not run
    }

    // The service takes the upload and never answers: the upload's deadline
    // (the transfer time-out, on the pipeline's clock) ends the attempt as a
    // time-out, never as cancelled, and the take is kept for re-delivery.
    void silentServiceAtTheTransferTimeOutKeepsTheTake()
    {
        rig->transferTimeoutMs = 1500;
        rig->beginTake(3.5); // long enough to be kept
        rig->vm().preferences().setUseWebSocket(false);
        FailureRule stall;
        stall.method = "POST";
        stall.path = "/vantorix/transcribe";
        stall.action = FailureAction::Stall;
        stall.times = -1;
        rig->state().addFailure(stall);
        const QString file = rig->recordWholeFile();
        QVERIFY(!file.isEmpty());
        QTRY_COMPARE(rig->uploads(), 1);
        rig->advance(1499);
        QVERIFY(rig->vm().take().pendingNetworkRequest.has_value());
        rig->advance(1);

        QTRY_COMPARE_WITH_TIMEOUT(rig->vm().transcriptionText(), QString("Network error: The request timed out."),
                                  10000);
        QCOMPARE(rig->vm().permissionStatusMessage(), QString("Network error"));
        QVERIFY(rig->pasted().isEmpty());
        const QStringList kept = rig->app().unsent().pendingTakes();
        QCOMPARE(kept.size(), 1);
        QCOMPARE(rig->app().unsent().readInfo(kept.first()).reason, QString("timeout"));
        QTRY_COMPARE(
            rig->vm().toastMessage(),
            QString("The server didn't answer. Your dictation is saved and will be sent when the server is back."));
        QVERIFY(rig->clientEventNames().contains("vantorix.client.unsent.kept"));
    }

    // A take whose microphone fails ends with the failure's own message.
    void microphoneFailures_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("status");
        QTest::newRow("no usable format") << "format"
                                          << "Mic unavailable. Try again."
                                          << "Recording...";
        QTest::newRow("no tap on any device") << "tap"
                                              << "Could not access mic. Try again."
                                              << "Recording...";
        QTest::newRow("stream does not start") << "start" << QString() << "Error: Device or resource busy";
    }
    void microphoneFailures()
    {
        QFETCH(QString, failure);
        QFETCH(QString, toast);
        QFETCH(QString, status);
        rig->beginTake();
        MemoryAudioInput &input = useMemoryMicrophone();
        input.deviceList = {{"usb", "USB microphone", false, false}};
        input.defaultDeviceId = QStringLiteral("usb");
        if (failure != "format")
            input.formats.insert("usb", AudioFormat{48000, 1});
        if (failure == "tap")
            input.installError = [](const QString &, const std::optional<AudioFormat> &) {
                return QStringLiteral("format not supported");
            };
        if (failure == "start")
            input.startErrors.insert("usb", "Device or resource busy");

        rig->shell->takeControl->handleHotkeyPress();
        QTRY_VERIFY(!rig->vm().isRecording());
        QVERIFY(!rig->vm().isTranscribing());
        QVERIFY(!rig->vm().hasWatchdogTask());
        QVERIFY(!input.isRunning());
        if (toast.isEmpty()) {
            QTRY_COMPARE(rig->vm().permissionStatusMessage(), status);
            QVERIFY(!rig->vm().showToast());
        } else {
            QTRY_COMPARE(rig->vm().toastMessage(), toast);
            QVERIFY(rig->vm().showToast());
            QCOMPARE(rig->vm().toastType(), ToastType::Error);
            QCOMPARE(rig->vm().permissionStatusMessage(), status);
            rig->clock().advance(4000); // shown for at most 4 s
            QVERIFY(!rig->vm().showToast());
        }
        QTest::qWait(100);
        QVERIFY(rig->socketTakes().isEmpty()); // nothing went to the service
        QCOMPARE(rig->uploads(), 0);
    }

    // With a Bluetooth headset as the default input the microphone opens
    // 0.4 s after the press; a cancel or a release before that ends the take
    // without ever opening it.
    void lateMicrophoneBelongsToItsTake_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("held") << "none";
        QTest::newRow("cancelled") << "cancel";
        QTest::newRow("short tap") << "release";
    }
    void lateMicrophoneBelongsToItsTake()
    {
        QFETCH(QString, action);
        rig->beginTake();
        MemoryAudioInput &input = useMemoryMicrophone();
        input.deviceList = {{"headset", "Headset", false, true}, {"builtin", "Built-in microphone", true, false}};
        input.defaultDeviceId = QStringLiteral("headset");
        input.formats.insert("headset", AudioFormat{16000, 1});
        input.formats.insert("builtin", AudioFormat{48000, 1});

        rig->shell->takeControl->handleHotkeyPress();
        QVERIFY(rig->vm().isRecording());
        QVERIFY(rig->vm().hasDelayedCaptureStart());
        QCOMPARE(input.preferredDevice(), std::optional<QString>("builtin"));
        rig->clock().advance(300);
        if (action == "cancel")
            rig->shell->takeControl->cancelRecording();
        else if (action == "release")
            rig->release(false);
        rig->clock().advance(200);
        QTest::qWait(100);

        if (action == "none") {
            QCOMPARE(input.startCalls, 1);
            QVERIFY(input.isRunning());
            QCOMPARE(input.installCalls.first().deviceId, QString("builtin"));
            return;
        }
        QVERIFY(!rig->vm().hasDelayedCaptureStart());
        QCOMPARE(input.startCalls, 0);
        QVERIFY(input.installCalls.isEmpty());
        QVERIFY(!rig->vm().isRecording());
        QVERIFY(!rig->vm().take().isStartingRecording);
        QCOMPARE(input.preferredDevice(), std::nullopt); // the device before the take again
        QVERIFY(rig->socketTakes().isEmpty());
        QCOMPARE(rig->vm().permissionStatusMessage(),
                 QString(action == "cancel" ? "Recording canceled" : "No audio recorded"));
    }

    void startCueFollowsTheSetting_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("cues");
        QTest::newRow("absent") << QVariant() << 1;
        QTest::newRow("on") << QVariant(true) << 1;
        QTest::newRow("off") << QVariant(false) << 0;
    }
    void startCueFollowsTheSetting()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, cues);
        rig->app().defaults().set("dictationSoundsEnabled", stored);
        rig->beginTake(1.0);
        QSignalSpy played(&rig->app().sounds(), &DictationSounds::startCuePlayed);
        rig->shell->takeControl->handleHotkeyPress();
        QTRY_VERIFY(rig->vm().isRecording());
        QCOMPARE(played.size(), cues);
    }

    // A kept take goes out again with the user's prompt and dictionary; its
    // late text is announced through the view model's toast and reported.
    void keptTakeIsResentWithTheUsersWords()
    {
        rig->keepResender = true;
        rig->beginTake(1.0);
        rig->vm().preferences().setCustomPrompt(QStringLiteral("Names: Vantorix, Anneliese"));
        int toastChanges = 0;
        QObject::connect(&rig->vm(), &ContentViewModel::toastStateChanged, &rig->vm(),
                         [&toastChanges] { ++toastChanges; });
        const QString late = QString::fromUtf8(" caf\u00e9 \U0001F44D\U0001F3FD done \n");
        rig->state().scriptTranscription(late);
        const QString take = standin::writeTake(rig->dir.filePath("kept.wav"), 3.5);
        QVERIFY(rig->app().unsent().keep(take, QStringLiteral("offline"), 3.5));
        rig->app().unsent().retryNow();
        QTest::qWait(20);
        rig->clock().advance(10);
        QTRY_COMPARE(rig->uploads(), 1);
        const auto upload = rig->state().requestsTo("POST", "/vantorix/transcribe").first();
        QVERIFY2(upload.formFields.value("prompt").contains("Vantorix, Anneliese"),
                 qPrintable(upload.formFields.value("prompt")));
        QCOMPARE(upload.formFields.value("dictionary"), rig->vm().preferences().dictionaryJSONString());

        QTRY_VERIFY(rig->vm().toastMessage().startsWith("Recovered your "));
        QVERIFY(rig->vm().toastMessage().endsWith(" dictation (the network dropped). It's on the clipboard."));
        QCOMPARE(rig->vm().toastType(), ToastType::Success);
        QVERIFY(toastChanges >= 1);
        rig->clock().advance(7000); // the notice expires
        QVERIFY(!rig->vm().showToast());

        const int at = rig->clientEventNames().indexOf("vantorix.client.unsent.delivered");
        QVERIFY2(at >= 0, qPrintable(rig->clientEventNames().join(", ")));
        const QVariantMap event = rig->clientEvents.at(at);
        const QVariantMap metadata = event.value("metadata").toMap();
        // Characters as the user sees them: the thumb with its skin tone is one.
        QCOMPARE(metadata.value("text_length").toInt(), 14);
        QCOMPARE(metadata.value("error_type").toString(), QString("offline"));
        QVERIFY(rig->app().unsent().pendingTakes().isEmpty());
    }

    // The user's own words and the trigger phrases of the voice shortcuts are
    // in the take's dictionary.
    void voiceShortcutPhrasesReachTheDictionary()
    {
        rig->app().defaults().setString("vantorix_dictionary_json", R"([{"word":"Vantorix"}])");
        const QString userId = rig->app().defaults().string("connected_user_id").value_or(QString());
        auto &commands = rig->state().data(userId).commands;
        commands = {QJsonObject{{"id", "c1"},
                                {"trigger_phrase", "open notes | Take a Note"},
                                {"match_mode", "exact"},
                                {"action_type", "open_url"},
                                {"action_config", QJsonObject{{"url", "https://example.com"}}},
                                {"icon_name", "note"},
                                {"icon_color", "#FF0000"},
                                {"is_enabled", true},
                                {"sort_order", 0}}};
        rig->beginTake(1.5);
        // A take start fetches them; the next take spells them.
        rig->state().scriptTranscription("first");
        QVERIFY(!rig->recordWholeFile().isEmpty());
        QTRY_COMPARE(rig->pasted(), QStringList{"first"});
        QTRY_COMPARE(rig->shell->voiceShortcuts->commands().size(), 1);
        rig->clock().advance(1000); // the insertion's settling pause after the first paste
        rig->state().scriptTranscription("a note");
        rig->played = false;
        QVERIFY(!rig->recordWholeFile().isEmpty());
        // The second lands right after the first's word, so it gets its space.
        QTRY_COMPARE(rig->pasted(), (QStringList{"first", " a note"}));
        QCOMPARE(rig->socketTakes().size(), 2);
        const QJsonArray dictionary = rig->socketTakes().last().start.value("dictionary").toArray();
        QVERIFY(dictionary.contains(QJsonObject{{"word", "open notes"}}));
        QVERIFY(dictionary.contains(QJsonObject{{"word", "Take a Note"}}));
        QVERIFY(dictionary.contains(QJsonObject{{"word", "Vantorix"}}));
        QVERIFY(
            rig->socketTakes().first().start.value("dictionary").toArray().contains(QJsonObject{{"word", "Vantorix"}}));
        commands.clear();
        rig->app().defaults().remove("vantorix_dictionary_json");
    }

    // Every Unicode white space separates the words a take adds to the statistics.
    void takeWordsCountedAtEveryWhiteSpace()
    {
        rig->beginTake(1.5);
        const QString text = QString::fromUtf8("one\u00a0two\u2028three\u3000four  five");
        rig->state().scriptTranscription(text);
        QVERIFY(!rig->recordWholeFile().isEmpty());
        QTRY_COMPARE(rig->pasted(), QStringList{text});
        QCOMPARE(rig->app().defaults().integer("total_words_transcribed"), 5);
        QCOMPARE(rig->app().defaults().doubleValue("total_time_saved"), 7.5);
    }

    // The token is renewed at the service while a take is on its way over
    // HTTP: the take is refused with the old token, goes once more with the
    // new one, and its text arrives; the session goes on.
    void takeRacingATokenRenewalArrives()
    {
        rig->beginTake(1.5, WavFileAudioInput::Pace::asFastAsPossible);
        rig->vm().preferences().setUseWebSocket(false);
        const int renewals = rig->state().renewalCount();
        const auto before = rig->app().credentials().loadAccessToken();
        FailureRule slow;
        slow.method = "POST";
        slow.path = "/vantorix/connect-device";
        slow.action = FailureAction::Delay;
        slow.delayMs = 3000;
        rig->state().addFailure(slow);
        auto renewing = [](AppServices &app) -> QCoro::Task<void> { co_await app.api().reconnectDevice(); }(rig->app());
        QTRY_COMPARE(rig->state().renewalCount(), renewals + 1); // the old token is gone at the service
        rig->state().scriptTranscription("sent twice typed once");
        QVERIFY(!rig->recordWholeFile().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(rig->pasted(), QStringList{"sent twice typed once"}, 8000);
        const auto uploads = rig->state().requestsTo("POST", "/vantorix/transcribe");
        QCOMPARE(uploads.size(), 2);
        QCOMPARE(uploads.first().status, 401);
        QCOMPARE(uploads.first().header("Authorization"), "Bearer " + before->toUtf8());
        const auto after = rig->app().credentials().loadAccessToken();
        QVERIFY(after && *after != *before);
        QCOMPARE(uploads.last().header("Authorization"), "Bearer " + after->toUtf8());
        QVERIFY(rig->app().api().hasConnectedSession());
    }

    // A spoken sentence comes back as words through the stand-in's recogniser,
    // streamed over the socket or uploaded over HTTP alike.
    void spokenSentenceIsRecognised_data()
    {
        QTest::addColumn<bool>("socket");
        QTest::newRow("socket") << true;
        QTest::newRow("http") << false;
    }
    void spokenSentenceIsRecognised()
    {
        QFETCH(bool, socket);
        const QString sentence = QStringLiteral("please buy milk and call the dentist");
        const QString speech = fixtures::recognisableSpeechWav(rig->dir.path(), sentence);
        if (speech.isEmpty())
            QSKIP("flite and sox make the spoken take");
        rig->beginTake(0, WavFileAudioInput::Pace::realTime, speech);
        rig->socket->transcriber = devservice::TranscriptionSocketServer::Transcriber::Recognize;
        rig->vm().preferences().setUseWebSocket(socket);
        QVERIFY(!rig->recordWholeFile().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(rig->pasted().size(), 1, 90000);
        const QString heard = rig->pasted().first();
        qInfo().noquote() << "recognised:" << heard;
        // The recogniser may miss a word of seven.
        QVERIFY2(wordEdits(wordsOf(heard), wordsOf(sentence)) <= 1, qPrintable(heard));
        if (!socket) {
            // Heard from the upload alone.
            QVERIFY(rig->socketTakes().isEmpty());
            QCOMPARE(rig->state().requestsTo("POST", "/vantorix/transcribe").size(), 1);
        }
    }
};
VANTORIX_TEST(ProgramWiring)

#include "tst_ProgramWiring.moc"
