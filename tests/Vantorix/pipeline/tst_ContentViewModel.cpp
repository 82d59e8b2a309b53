#include "support/TestRunner.h"
#include "pipeline/DictationFeedback.h"
#include "support/VerboseLogging.h"
#include "support/TakeStateDriver.h"

#include "MemorySession.h"
#include "ViewModelHarness.h"

#include "foundation/SessionCredentialStore.h"

#include "platform/Clock.h"
#include "platform/Platform.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/memory/MemoryContactsProvider.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sndfile.h>
#include <vector>

using namespace harness;

class ContentViewModelTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void socketTakeAnsweredOnce()
    {
        Harness h;
        const QString file = h.take(2.0);
        h.vm->stopRecordingAndTranscribe();
        QVERIFY(h.vm->take().pendingNetworkRequest);
        const auto request = *h.vm->take().pendingNetworkRequest;
        QCOMPARE(request.transport, QStringLiteral("websocket"));
        QCOMPARE(request.responseTimeoutMs, 6000.0);
        QCOMPARE(h.socket.stops.size(), 1);
        QCOMPARE(h.socket.stops.first().requestID, std::optional<QString>(request.idText()));
        QCOMPARE(h.socket.stops.first().recordedDurationMs, qint64(2000));
        h.settle();
        QVERIFY(h.vm->isTranscribing());
        QCOMPARE(h.vm->permissionStatusMessage(), QStringLiteral("Transcribing..."));

        // An answer naming another request is not this take's.
        h.socket.handlers.onTranscription("stray", QVariantMap{{"request_id", QUuid::createUuid().toString()}});
        QVERIFY(h.completions.isEmpty());

        const QVariantMap data = h.data();
        h.socket.handlers.onTranscription("hello world", data);
        h.socket.handlers.onTranscription("hello again", data);
        QCOMPARE(h.completions, QStringList{"hello world"});
        QVERIFY(!h.vm->take().pendingNetworkRequest);
        QVERIFY(!h.vm->isTranscribing());
        QVERIFY(!h.vm->hasTimeoutTask());
        QVERIFY(!h.vm->hasHedgeTask());
        QVERIFY(!QFile::exists(file));
        QCOMPARE(h.vm->take().recentSuccessfulResponseLatenciesMs.size(), 1);
        const QVariantMap received = h.event("vantorix.client.response.received");
        QCOMPARE(received.value("transport").toString(), QStringLiteral("websocket"));
        QVERIFY(!received.value("metadata").toMap().contains("hedged"));
        QVERIFY(h.vm->take().lastPasteTelemetryContext);

        h.vm->recordPasteTriggered(std::nullopt, 11, "cmd_v", false, {{"method", "override"}, {"extra", 1}});
        h.vm->recordPasteTriggered(std::nullopt, 11, "cmd_v", false);
        QCOMPARE(h.eventNames().count("vantorix.client.paste.triggered"), 1);
        const QVariantMap paste = h.event("vantorix.client.paste.triggered").value("metadata").toMap();
        QCOMPARE(paste.value("method").toString(), QStringLiteral("cmd_v"));
        QCOMPARE(paste.value("target_app").toString(), QStringLiteral("unknown"));
        QCOMPARE(paste.value("extra").toInt(), 1);
    }

    void hedgeWinsOverSlowSocket()
    {
        Harness h;
        h.take(2.0);
        h.vm->stopRecordingAndTranscribe();
        const auto request = *h.vm->take().pendingNetworkRequest;
        QCOMPARE(request.hedgeAfterMs, 1660.0); // 2 × (800 + 15 × 2)
        h.clock.advance(1660);
        QVERIFY(h.vm->take().pendingNetworkRequest->hedgedAt);
        QCOMPARE(h.vm->take().responseGate.attempts(request.id), (QSet<QString>{"websocket", "http-hedge"}));
        QCOMPARE(h.eventNames().count("vantorix.client.hedge.started"), 1);
        QTRY_COMPARE(h.posts.size(), 1);
        QVERIFY(h.posts.first().hasPart("retry_trigger", "hedge"));
        QVERIFY(h.posts.first().hasPart("request_id", request.idText()));
        QCOMPARE(h.posts.first().request.rawHeader("X-Vantorix-Request-Id"), request.idText().toUtf8());

        // A socket failure now leaves the running second attempt in charge.
        h.socket.handlers.onError("boom", std::nullopt);
        QCOMPARE(h.vm->take().pendingNetworkRequest->transport, QStringLiteral("http-hedge"));
        QCOMPARE(h.socket.cancels, QStringList{"websocket_error"});
        h.settle();
        QCOMPARE(h.posts.size(), 1);

        h.posts.first().complete(ok(R"({"text":"from hedge"})"));
        QCOMPARE(h.completions, QStringList{"from hedge"});
        const QVariantMap received = h.event("vantorix.client.response.received");
        QCOMPARE(received.value("transport").toString(), QStringLiteral("http"));
        QCOMPARE(received.value("metadata").toMap().value("winner").toString(), QStringLiteral("hedge"));
        QCOMPARE(received.value("metadata").toMap().value("hedged").toBool(), true);
        QVERIFY(h.vm->take().recentBaselineLatenciesMs.first() < 1660.0); // 50 ms per second taken off
        QVERIFY(!h.vm->hasHedgeHTTPTask(request.id));
    }

    // A take file that misses part of the take (a full disk) is never sent:
    // the socket, which received the whole take, answers or the take ends
    // with the reason, never with the text of the cut file.
    void incompleteTakeFileIsNeverSent_data()
    {
        QTest::addColumn<bool>("socketAnswers");
        QTest::newRow("the socket answers late") << true;
        QTest::newRow("the socket gives up") << false;
    }
    void incompleteTakeFileIsNeverSent()
    {
        QFETCH(bool, socketAnswers);
        const QString failure = "Not enough disk space to save the recording.";
        Harness h;
        const QString file = h.take(0.5); // what reached the file of a 3 s take
        h.capture.fileFailure = failure;
        h.capture.captured = 3.0;
        h.vm->stopRecordingAndTranscribe();
        QVERIFY(h.vm->take().pendingNetworkRequest);
        const auto request = *h.vm->take().pendingNetworkRequest;
        QCOMPARE(request.transport, QStringLiteral("websocket"));
        h.clock.advance(qint64(request.hedgeAfterMs));
        h.settle();
        QVERIFY(h.posts.isEmpty());
        QVERIFY(!h.eventNames().contains("vantorix.client.hedge.started"));
        if (socketAnswers) {
            h.socket.handlers.onTranscription("the whole take", h.data());
            QCOMPARE(h.completions, QStringList{"the whole take"});
        } else {
            h.clock.advance(qint64(request.responseTimeoutMs));
            h.settle();
            QCOMPARE(h.completions, QStringList{QString()});
            QCOMPARE(h.vm->permissionStatusMessage(), failure);
            QCOMPARE(h.socket.cancels, QStringList{"adaptive_timeout"});
            QVERIFY(!h.vm->isTranscribing());
            QVERIFY(!QFile::exists(file));
        }
        h.settle();
        QVERIFY(h.posts.isEmpty());
        QVERIFY(h.kept.isEmpty());
        QVERIFY(!h.vm->take().pendingNetworkRequest);
    }

    void timeoutRetriesOverHTTPOnce()
    {
        Harness h;
        h.asrEngine = "local"; // no second attempt
        h.take(2.0);
        h.vm->stopRecordingAndTranscribe();
        QVERIFY(!h.vm->hasHedgeTask());
        h.clock.advance(6000);
        QCOMPARE(h.vm->take().pendingNetworkRequest->retryCount, 1);
        QCOMPARE(h.vm->take().pendingNetworkRequest->transport, QStringLiteral("http"));
        QCOMPARE(h.vm->take().pendingNetworkRequest->retryTrigger, std::optional<QString>("adaptive_timeout"));
        QCOMPARE(h.socket.cancels, QStringList{"adaptive_timeout"});
        const QVariantMap retry = h.event("vantorix.client.retry.http_fallback");
        QCOMPARE(retry.value("transport").toString(), QStringLiteral("websocket"));
        QCOMPARE(retry.value("metadata").toMap().value("next_transport").toString(), QStringLiteral("http"));
        QTRY_COMPARE(h.posts.size(), 1);
        QVERIFY(h.posts.first().hasPart("attempt_number", "2"));
        QVERIFY(h.posts.first().hasPart("retry_trigger", "adaptive_timeout"));
        // The take file may be read before the status line's queued update has run.
        h.settle();
        QCOMPARE(h.vm->permissionStatusMessage(), QStringLiteral("Still transcribing..."));

        // Already retried: a socket error changes nothing more.
        h.vm->retryViaHTTP("websocket_error");
        h.settle();
        QCOMPARE(h.posts.size(), 1);
        QCOMPARE(h.eventNames().count("vantorix.client.retry.http_fallback"), 1);
    }

    void serverFailureKeepsTheTake_data()
    {
        QTest::addColumn<HTTPAnswerInput>("answer");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("toastStart");
        HTTPAnswerInput offline;
        offline.errorText = "offline";
        offline.errorKind = "offline";
        QTest::newRow("503") << status(503) << "server_503"
                             << "The server didn't answer";
        QTest::newRow("offline") << offline << "offline"
                                 << "No connection";
    }
    void serverFailureKeepsTheTake()
    {
        QFETCH(HTTPAnswerInput, answer);
        QFETCH(QString, reason);
        QFETCH(QString, toastStart);
        Harness h;
        h.vm->preferences().setUseWebSocket(false);
        const QString file = h.take(2.0);
        h.vm->stopRecordingAndTranscribe();
        QCOMPARE(h.vm->take().pendingNetworkRequest->transport, QStringLiteral("http"));
        QTRY_COMPARE(h.posts.size(), 1);
        QVERIFY(h.posts.first().hasPart("field", "<none>") == false);
        h.posts.first().complete(answer);
        QCOMPARE(h.completions, QStringList{QString()});
        QCOMPARE(h.kept.size(), 1);
        QCOMPARE(h.kept.first().second, reason);
        QVERIFY(QFile::exists(file)); // the store took it over
        QVERIFY(h.eventNames().contains("vantorix.client.unsent.kept"));
        h.settle();
        QVERIFY(h.vm->toastMessage().startsWith(toastStart));
        QVERIFY(h.vm->toastMessage().endsWith(". Your dictation is saved and will be sent when the server is back."));
        QVERIFY(!h.vm->take().pendingNetworkRequest);
    }

    void firstAttemptFailureWaitsForTheHedge()
    {
        Harness h;
        h.vm->preferences().setUseWebSocket(false);
        h.take(2.0);
        h.vm->stopRecordingAndTranscribe();
        QTRY_COMPARE(h.posts.size(), 1);
        h.clock.advance(qint64(h.vm->take().pendingNetworkRequest->hedgeAfterMs));
        QTRY_COMPARE(h.posts.size(), 2);
        h.posts.at(0).complete(status(500));
        QVERIFY(h.completions.isEmpty());
        QVERIFY(h.eventNames().contains("vantorix.client.hedge.attempt_failed"));
        h.posts.at(1).complete(ok(R"({"text":"second"})"));
        QCOMPARE(h.completions, QStringList{"second"});
    }

    // The absorbed failure is reported with the take's record as it stands
    // now, not as the failed attempt found it when it began.
    void absorbedFailureReportsTheCurrentRecord()
    {
        Harness h;
        h.vm->preferences().setUseWebSocket(false);
        h.take(2.0);
        h.vm->stopRecordingAndTranscribe();
        QTRY_COMPARE(h.posts.size(), 1);
        h.clock.advance(qint64(h.vm->take().pendingNetworkRequest->hedgeAfterMs));
        QTRY_COMPARE(h.posts.size(), 2);
        TakeStateDriver::take(*h.vm).pendingNetworkRequest->responseTimeoutMs = 12345;
        h.posts.at(0).complete(status(502));
        const QVariantMap event = h.event("vantorix.client.hedge.attempt_failed");
        QCOMPARE(event.value("response_timeout_ms").toLongLong(), 12345);
        QCOMPARE(event.value("transport").toString(), QStringLiteral("http"));
        QCOMPARE(event.value("error_message").toString(), QStringLiteral("http_502"));
    }

    void unreadableTakeStillCompletes()
    {
        Harness h;
        h.vm->preferences().setUseWebSocket(false);
        const QString file = h.take(2.0);
        h.vm->stopRecordingAndTranscribe();
        QFile::remove(file); // gone before the upload reads it
        QTRY_COMPARE(h.completions, QStringList{QString()});
        QVERIFY(h.posts.isEmpty());
        QCOMPARE(h.vm->transcriptionText(), QStringLiteral("Error reading audio file"));
        QCOMPARE(h.vm->permissionStatusMessage(), QStringLiteral("Transcription failed"));
        QVERIFY(!h.vm->take().pendingNetworkRequest);
        QVERIFY(h.eventNames().contains("vantorix.client.response.failed"));
    }

    void shortOrEmptyTakes_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("fileKept");
        QTest::newRow("too short") << 0.5 << "Recording too short" << false;
        QTest::newRow("no audio") << 0.01 << "No audio recorded" << true;
    }
    void shortOrEmptyTakes()
    {
        QFETCH(double, seconds);
        QFETCH(QString, status);
        QFETCH(bool, fileKept);
        Harness h;
        const QString file = h.take(seconds);
        h.vm->stopRecordingAndTranscribe();
        h.settle();
        QCOMPARE(h.vm->permissionStatusMessage(), status);
        QCOMPARE(h.completions, QStringList{QString()});
        QCOMPARE(QFile::exists(file), fileKept);
        QVERIFY(!h.vm->take().pendingNetworkRequest);
        QCOMPARE(h.socket.cancels, fileKept ? QStringList{} : QStringList{"too_short"});
    }

    void cancelDropsLateAnswers()
    {
        Harness h;
        const QString file = h.take(2.0);
        h.vm->stopRecordingAndTranscribe();
        const QVariantMap data = h.data();
        TakeStateDriver::take(*h.vm).recordingURL = h.dir.filePath("other.wav");
        h.vm->cancelRecording();
        QCOMPARE(h.eventNames().count("vantorix.client.request.canceled"), 1);
        QCOMPARE(h.event("vantorix.client.request.canceled").value("error_message").toString(),
                 QStringLiteral("client_cancel"));
        QVERIFY(!QFile::exists(file));
        QVERIFY(!h.vm->take().recordingURL);
        QVERIFY(h.vm->take().responseGate.isEmpty());
        QVERIFY(h.socket.cancels.contains("client_cancel"));
        h.socket.handlers.onTranscription("late", data);
        h.settle();
        QVERIFY(h.completions.isEmpty());
        QCOMPARE(h.vm->permissionStatusMessage(), QStringLiteral("Recording canceled"));
        QVERIFY(!h.vm->isTranscribing());

        h.events.clear();
        h.vm->cancelRecording(); // nothing pending: no event
        QVERIFY(h.events.isEmpty());
    }

    // A session that ends while a take waits for its text: nothing that still
    // arrives is pasted, and the stored session goes only when asked.
    void sessionEndDropsTheWaitingTake_data()
    {
        QTest::addColumn<bool>("invalidateStored");
        QTest::newRow("view model only") << false;
        QTest::newRow("stored session too") << true;
    }
    void sessionEndDropsTheWaitingTake()
    {
        QFETCH(bool, invalidateStored);
        platform::MemoryServices platform; // the stored session lives in the platform's services
        MemorySession session(platform);
        session.credentials.saveAccessToken("stored-token");
        Harness h;
        h.roles.sessionEnd = [&session](const QString &reason, bool clearDictionary) {
            session.manager.invalidateSession(reason, clearDictionary);
        };
        h.vm->preferences().setUseWebSocket(false);
        h.take(2.0);
        h.vm->stopRecordingAndTranscribe();
        QTRY_COMPARE(h.posts.size(), 1);
        TakeStateDriver::take(*h.vm).recentSuccessfulResponseLatenciesMs = {900};
        h.vm->setConversationHistory({ChatMessage("user", "hello"), ChatMessage("assistant", "hi")});

        h.vm->invalidateSession("Session invalidated", false, invalidateStored);
        QVERIFY(h.posts.first().call->cancelled);
        QVERIFY(!h.vm->take().pendingNetworkRequest);
        QVERIFY(!h.vm->hasTimeoutTask() && !h.vm->hasHedgeTask());
        QVERIFY(h.vm->take().recentSuccessfulResponseLatenciesMs.isEmpty());
        QVERIFY(h.vm->conversationHistory().isEmpty());
        QVERIFY(h.vm->userEmail().isEmpty());
        QVERIFY(!h.socket.connected);
        h.posts.first().complete(ok(R"({"text":"late"})"));
        h.settle();
        QVERIFY(h.completions.isEmpty());
        QCOMPARE(session.credentials.loadAccessToken().has_value(), !invalidateStored);
    }

    void watchdogReturnsToIdleAtTheSecondCheck()
    {
        Harness h;
        h.take(2.0);
        h.vm->stopRecordingAndTranscribe();
        h.settle();
        QVERIFY(h.vm->hasWatchdogTask());
        h.vm->finishPendingRequest(true);
        h.clock.advance(5000);
        QVERIFY(h.vm->isTranscribing());
        h.clock.advance(5000);
        QVERIFY(!h.vm->isTranscribing());
        QCOMPARE(h.vm->permissionStatusMessage(), QStringLiteral("Ready to record"));
        QCOMPARE(h.completions, QStringList{QString()});
    }

    void partialRearmsTheTimeout()
    {
        Harness h;
        h.vm->preferences().setRealTimePreviewEnabled(true);
        h.asrEngine = "local";
        h.take(2.0);
        h.vm->stopRecordingAndTranscribe();
        h.clock.advance(5000);
        h.socket.handlers.onPartial("hel", h.data());
        QCOMPARE(h.vm->transcriptionText(), QStringLiteral("hel"));
        h.clock.advance(9000);
        QCOMPARE(h.vm->take().pendingNetworkRequest->retryCount, 0); // re-armed at 10 s
        h.clock.advance(1000);
        QCOMPARE(h.vm->take().pendingNetworkRequest->retryCount, 1);
    }

    // A take whose transport is missing ends at once with its reason, on
    // whichever attempt finds it missing, and keeps its file; nothing is left
    // waiting for an answer that cannot come.
    void takeWithoutItsTransportEndsAtOnce_data()
    {
        QTest::addColumn<bool>("chat");
        QTest::addColumn<bool>("overSocket");
        QTest::addColumn<QString>("retryTrigger"); // empty: the first attempt
        QTest::addColumn<QString>("reason");
        const QString chat = "Voice chat is not available. The recording is kept.";
        const QString upload = "Recording upload is not available. The recording is kept.";
        QTest::newRow("voice chat, first attempt") << true << false << "" << chat;
        QTest::newRow("voice chat, retry after the time-out") << true << true << "adaptive_timeout" << chat;
        QTest::newRow("voice chat, retry after a socket error") << true << true << "websocket_error" << chat;
        QTest::newRow("recording upload, first attempt") << false << true << "" << upload;
    }
    void takeWithoutItsTransportEndsAtOnce()
    {
        QFETCH(bool, chat);
        QFETCH(bool, overSocket);
        QFETCH(QString, retryTrigger);
        QFETCH(QString, reason);
        Harness h;
        h.vm->preferences().setUseWebSocket(overSocket);
        if (chat)
            h.vm->prepareTake(RecordingMode::ChatCompletion);
        const QString file = h.take(2.0);
        if (!chat)
            TakeStateDriver::take(*h.vm).shouldUploadRecording = true;
        h.vm->stopRecordingAndTranscribe();
        if (retryTrigger == QLatin1String("adaptive_timeout")) {
            h.settle();
            QVERIFY(h.completions.isEmpty());
            h.clock.advance(6000);
        } else if (!retryTrigger.isEmpty()) {
            h.settle();
            QVERIFY(h.completions.isEmpty());
            h.vm->retryViaHTTP(retryTrigger);
        }
        QTRY_COMPARE(h.completions, QStringList{QString()});
        h.settle();
        QCOMPARE(h.vm->permissionStatusMessage(), reason);
        QVERIFY(h.vm->toastMessage().contains(reason));
        QVERIFY(!h.vm->take().pendingNetworkRequest);
        QVERIFY(!h.vm->isTranscribing());
        QVERIFY(QFile::exists(file));
        // Nothing more comes of it: no upload, no watchdog, no second end.
        h.clock.advance(60000);
        h.settle();
        QCOMPARE(h.completions.size(), 1);
        QVERIFY(h.posts.isEmpty());
        QCOMPARE(h.vm->permissionStatusMessage(), reason);
    }

    void chatAnswerWithFunctionCalls()
    {
        Harness h;
        h.vm->prepareTake(RecordingMode::ChatCompletion);
        h.take(2.0);
        h.vm->stopRecordingAndTranscribe();
        bool flagDuringCallback = false;
        QObject::connect(h.vm.get(), &ContentViewModel::transcriptionCompleted, h.vm.get(),
                         [&](const QString &) { flagDuringCallback = h.vm->take().isVoiceToChat; });
        const QVariantMap data = h.data();
        h.socket.handlers.onTranscription("question", data);
        QCOMPARE(h.vm->permissionStatusMessage(), QStringLiteral("Waiting for AI response..."));
        QVERIFY(h.vm->take().pendingNetworkRequest);
        QVariantMap withCalls = data;
        withCalls.insert("function_calls",
                         QVariantList{QVariantMap{{"name", "open"}, {"arguments", QVariantMap{{"a", 1}}}},
                                      QVariantMap{{"arguments", QVariantMap{}}}});
        h.socket.handlers.onChatResponse("answer", withCalls);
        QVERIFY(flagDuringCallback);
        QVERIFY(!h.vm->take().isVoiceToChat);
        QVERIFY(h.vm->hasFunctionCalls());
        QCOMPARE(h.vm->take().functionCalls.size(), 1);
        QCOMPARE(h.vm->take().functionCalls.first().status, QStringLiteral("pending"));
        QCOMPARE(h.event("vantorix.client.response.received").value("chat_model").toString(), QStringLiteral("chat-x"));
    }

    void socketErrorWithNothingPending_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("shownMs");
        const QString tail = QString(80, 'x');
        QTest::newRow("bluetooth") << QString("Bluetooth microphone failed " + tail) << 5000;
        QTest::newRow("other") << QString("Microphone failed " + tail) << 3000;
    }
    void socketErrorWithNothingPending()
    {
        QFETCH(QString, message);
        QFETCH(int, shownMs);
        Harness h;
        TakeStateDriver(*h.vm).setIsRecording(true);
        // A message of the service (always with its data, maybe empty) ends
        // the take; the socket's own failure to connect does not.
        h.socket.handlers.onError("cannot connect", std::nullopt);
        h.settle();
        QVERIFY(h.vm->isRecording());
        QVERIFY(h.completions.isEmpty());
        h.socket.handlers.onError(message, QVariantMap());
        QVERIFY(!h.vm->isRecording());
        QCOMPARE(h.completions, QStringList{QString()});
        QCOMPARE(h.event("vantorix.client.websocket.error").value("error_message").toString(), message);
        h.settle();
        QVERIFY(h.vm->showToast());
        h.clock.advance(shownMs - 1);
        QVERIFY(h.vm->showToast());
        h.clock.advance(1);
        QVERIFY(!h.vm->showToast());
    }

    void socketErrorForAnHTTPTakeIsIgnored()
    {
        Harness h;
        h.vm->preferences().setUseWebSocket(false);
        h.take(2.0);
        h.vm->stopRecordingAndTranscribe();
        h.socket.handlers.onError("socket down", std::nullopt);
        h.settle();
        QVERIFY(h.completions.isEmpty());
        QVERIFY(h.vm->take().pendingNetworkRequest);
        QVERIFY(!h.eventNames().contains("vantorix.client.websocket.error"));
    }

    void toastsReplaceEachOther()
    {
        Harness h;
        QSignalSpy changes(h.vm.get(), &ContentViewModel::toastStateChanged);
        QObject context;
        QStringList seen; // the state is set when the change is told
        QObject::connect(h.vm.get(), &ContentViewModel::toastStateChanged, &context,
                         [&] { seen << (h.vm->showToast() ? h.vm->toastMessage() : QStringLiteral("-")); });
        h.vm->presentToast("first", ToastType::Info, 2);
        h.clock.advance(500);
        h.vm->presentToast("second", ToastType::Warning, 2);
        h.clock.advance(1600);
        QCOMPARE(h.vm->toastMessage(), QStringLiteral("second"));
        h.clock.advance(400);
        QVERIFY(!h.vm->showToast());
        QCOMPARE(h.vm->toastType(), ToastType::Warning);
        h.vm->dismissToast();
        QCOMPARE(changes.size(), 4);
        QCOMPARE(seen, (QStringList{"first", "second", "-", "-"}));
    }

    void upgradeWindowCarriesNulls()
    {
        Harness h;
        QList<UpgradePrompt> posted;
        QObject context;
        h.notifications.observe(kShowUpgradeWindow, &context, [&](const UpgradePrompt &p) { posted << p; });
        h.vm->requestUpgradeWindow("Limit", "https://x.example/p");
        QCOMPARE(posted.size(), 1);
        const UpgradePrompt p = posted.first();
        QCOMPARE(p.message, QStringLiteral("Limit"));
        QCOMPARE(p.upgradeUrl, QStringLiteral("https://x.example/p"));
        QVERIFY(!p.currentUsage);
        QVERIFY(!p.limit);
    }

    void languagesAndTranslation()
    {
        Harness h;
        h.vm->preferences().setDictationLanguages({"de"});
        QCOMPARE(h.vm->selectedLanguage(), QStringLiteral("de"));
        h.vm->preferences().setDictationLanguages({"de", "en"});
        QCOMPARE(h.vm->selectedLanguage(), QStringLiteral("auto"));
        QCOMPARE(h.defaults.stringArray("dictationLanguages"), std::optional<QStringList>({"de", "en"}));
        QCOMPARE(h.defaults.string("selectedLanguage"), std::optional<QString>("auto"));

        h.vm->translateNextTake(TakeTranslation{"en", "fr"});
        QCOMPARE(h.vm->effectiveTranslation(), std::optional<TakeTranslation>(TakeTranslation{"en", "fr"}));
        h.vm->translateNextTake(std::nullopt);
        QVERIFY(!h.vm->effectiveTranslation());
        h.vm->preferences().setTranslationEnabled(true);
        QCOMPARE(h.vm->effectiveTranslation(), std::optional<TakeTranslation>(TakeTranslation{"auto", "en"}));
    }

    void launchAtLogin()
    {
        // First run: registered, and the real status is stored.
        Harness h;
        QCOMPARE(h.loginItems.registerCalls, 1);
        QVERIFY(h.vm->autoStartEnabled());
        QCOMPARE(h.defaults.object("autoStartEnabled"), QVariant(true));

        h.loginItems.statusAfterRegister = LoginItemService::Status::RequiresApproval;
        h.vm->setLaunchAtLogin(false);
        QVERIFY(!h.vm->autoStartEnabled());
        h.vm->setLaunchAtLogin(true);
        QCOMPARE(h.loginItems.openedSettings, 1);
        QVERIFY(!h.vm->autoStartEnabled());

        // A later run never registers; it shows what the system says.
        h.loginItems.setStatus(LoginItemService::Status::NotRegistered);
        const int calls = h.loginItems.registerCalls;
        h.vm->preferences().syncLaunchAtLogin();
        QCOMPARE(h.loginItems.registerCalls, calls);
        QCOMPARE(h.defaults.object("autoStartEnabled"), QVariant(false));
    }

    // The roles a view model is given are used from its first take on; the
    // others are listed as unwired, answer as if the step did not exist (the
    // microphone counts as authorised, no field is focused, no router is
    // consulted, nothing is trusted) and say so once in the log.
    void rolesNotGivenAreNotAvailable()
    {
        platform::MemoryServices platform;
        const testsupport::VerboseLogging verbose;
        static QStringList notes;
        notes.clear();
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &message) {
                if (message.endsWith(": not available"))
                    notes << message;
            });
        Harness h;
        int cues = 0;
        h.roles.startCue = [&] { ++cues; };
        h.roles.focus = [] { return FocusSnapshot{QVariantMap{{"role", "AXTextField"}}, false}; };
        ContentViewModel::Services s = h.services();
        s.roles = {};
        s.roles.startCue = &h.roles;
        auto vm = std::make_unique<ContentViewModel>(s);
        QSignalSpy idle(vm.get(), &ContentViewModel::captureIdle); // a listener: not listed
        h.settle();

        const QStringList unwired = vm->unwiredRoles();
        for (const char *role : {"permissions", "microphone setup", "focused field", "dictionary", "intent routing",
                                 "on-device recognition", "web pages", "recording modes", "contacts sync",
                                 "stored session", "transcriptionCompleted", "partialTranscript"})
            QVERIFY2(unwired.contains(role), role);
        QVERIFY(!unwired.contains("start cue"));
        QVERIFY(!unwired.contains("captureIdle"));
        QVERIFY(!vm->accessibilityGranted());

        vm->startRecording();
        vm->cancelRecording();
        vm->startRecording();
        h.settle();
        qInstallMessageHandler(previous);
        QCOMPARE(cues, 2);
        QCOMPARE(h.capture.startedPaths.size(), 2);
        QVERIFY(!vm->take().takeField);
        QVERIFY(!vm->take().orvelConsultable);
        QCOMPARE(notes.count("[ContentViewModel] focused field: not available"), 1);
        QCOMPARE(notes.count("[ContentViewModel] intent routing: not available"), 1);
        QCOMPARE(notes.count("[ContentViewModel] permissions: not available"), 1);
        vm->cancelRecording();
    }
};

VANTORIX_TEST(ContentViewModelTest)
#include "tst_ContentViewModel.moc"
