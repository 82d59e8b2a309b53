#include "support/TakeStateDriver.h"
#include "support/TestRunner.h"

#include "ViewModelHarness.h"

#include "transcription/OpenRouterTranscription.h"

#include <QTest>

using namespace harness;

class OpenRouterDirectTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void outcomes_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("completion");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("retryNotice");
        QTest::newRow("text") << "ok:hello there"
                              << "hello there"
                              << "Transcription complete" << false;
        QTest::newRow("busy once, then text") << "retry,ok:hi"
                                              << "hi"
                                              << "Transcription complete" << true;
        QTest::newRow("empty text") << "ok:"
                                    << ""
                                    << "No speech detected" << false;
        QTest::newRow("credits") << "fail:Your OpenRouter account needs credits."
                                 << ""
                                 << "Your OpenRouter account needs credits." << false;
    }
    void outcomes()
    {
        QFETCH(QString, script);
        QFETCH(QString, completion);
        QFETCH(QString, status);
        QFETCH(bool, retryNotice);
        Harness h;
        QStringList statuses;
        QObject::connect(h.vm.get(), &ContentViewModel::permissionStatusMessageChanged, h.vm.get(),
                         [&] { statuses << h.vm->permissionStatusMessage(); });
        ContentViewModel::Services s;
        // Reach the service slot through a fresh view model that shares the harness's fakes.
        h.vm.reset();
        s.defaults = &h.defaults;
        s.clock = &h.clock;
        s.scheduler = &h.clock;
        s.notifications = &h.notifications;
        s.socket = &h.socket;
        s.loginItems = &h.loginItems;
        s.contacts = &h.contacts;
        s.capture = &h.capture;
        s.fetchModelCatalog = false;
        s.sendTelemetry = [&](const QVariantMap &e) { h.events << e; };
        s.deviceID = [] { return QStringLiteral("dev-1"); };
        s.accessToken = [] { return std::optional<QString>("tok"); };
        s.defaultChatModel = [] { return QStringLiteral("chat-x"); };
        s.agentASREngine = [] { return QStringLiteral("server"); };
        s.frontmostApplicationName = [] { return QStringLiteral("Editor"); };
        QString seenModel;
        s.openRouterTranscribe =
            [&, script](QByteArray audio, QString model, QString, std::function<void(int)> onRetry,
                        std::shared_ptr<OpenRouterTranscription::Cancellation>) -> QCoro::Task<QString> {
            seenModel = model;
            if (audio.isEmpty())
                throw OpenRouterTranscription::Failure("No audio was recorded.");
            if (script.startsWith("retry,"))
                onRetry(1);
            const QString last = script.section(',', -1);
            if (last.startsWith("fail:"))
                throw OpenRouterTranscription::Failure(last.mid(5));
            co_return last.mid(3);
        };
        h.vm = std::make_unique<ContentViewModel>(s);
        QObject::connect(h.vm.get(), &ContentViewModel::permissionStatusMessageChanged, h.vm.get(),
                         [&] { statuses << h.vm->permissionStatusMessage(); });
        QObject::connect(h.vm.get(), &ContentViewModel::transcriptionCompleted, h.vm.get(),
                         [&](const QString &t) { h.completions << t; });
        TakeStateDriver::take(*h.vm).directRecordingModel = "openai/gpt-4o-transcribe";
        const QString file = h.take(2.0);
        h.vm->stopRecordingAndTranscribe();
        QCOMPARE(h.vm->take().pendingNetworkRequest->transport, QStringLiteral("openrouter-direct"));
        QCOMPARE(h.vm->take().pendingNetworkRequest->responseTimeoutMs, 70000.0);
        QVERIFY(!h.vm->hasHedgeTask());
        QTRY_COMPARE(h.completions, QStringList{completion});
        QCOMPARE(seenModel, QStringLiteral("openai/gpt-4o-transcribe"));
        QCOMPARE(h.vm->permissionStatusMessage(), status);
        QCOMPARE(statuses.contains(QString::fromUtf8("OpenRouter is busy. Retrying (2/3)\u2026")), retryNotice);
        QVERIFY(!h.vm->take().pendingNetworkRequest);
        QVERIFY(!QFile::exists(file));
        QCOMPARE(h.eventNames().contains("vantorix.client.response.failed"), status.startsWith("Your"));
        QVERIFY(h.socket.starts.isEmpty() && h.socket.stops.isEmpty());
    }

    void cancelledTakeGetsNoDirectAnswer()
    {
        Harness h;
        TakeStateDriver::take(*h.vm).directRecordingModel = "openai/gpt-4o-transcribe";
        h.take(2.0);
        h.vm->stopRecordingAndTranscribe();
        QTRY_VERIFY(h.directCancellation);
        QVERIFY(!h.directCancellation->isCancelled());
        h.vm->cancelRecording();
        QVERIFY(h.directCancellation->isCancelled()); // its requests stop too
        QTest::qWait(300);
        QVERIFY(h.completions.isEmpty());
        QCOMPARE(h.vm->permissionStatusMessage(), QStringLiteral("Recording canceled"));
    }

    void timeoutEndsTheDirectTake()
    {
        Harness h;
        TakeStateDriver::take(*h.vm).directRecordingModel = "openai/gpt-4o-transcribe";
        h.take(2.0);
        h.vm->stopRecordingAndTranscribe();
        h.settle();
        h.clock.advance(69999);
        QVERIFY(h.completions.isEmpty());
        h.clock.advance(1);
        QTest::qWait(300); // the late answer finds no request
        QCOMPARE(h.completions, QStringList{QString()});
        QCOMPARE(h.vm->permissionStatusMessage(), QStringLiteral("OpenRouter timed out. Please try again."));
        QCOMPARE(h.event("vantorix.client.response.failed").value("error_message").toString(),
                 QStringLiteral("OpenRouter transcription timed out."));
    }
};

VANTORIX_TEST(OpenRouterDirectTest)
#include "tst_OpenRouterDirect.moc"
