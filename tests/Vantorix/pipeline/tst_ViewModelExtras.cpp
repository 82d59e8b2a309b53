#include "support/TestRunner.h"

#include "ViewModelHarness.h"

#include <QTest>

using namespace harness;

class ViewModelExtrasTest : public QObject {
    Q_OBJECT
private slots:
    void onDeviceEngine_data()
    {
        QTest::addColumn<QString>("engineText");   // "<none>": the engine gives nothing
        QTest::addColumn<bool>("translated");
        QTest::addColumn<int>("uploads");
        QTest::newRow("engine answers") << "local words" << false << 0;
        QTest::newRow("engine fails") << "<none>" << false << 1;
        QTest::newRow("translation skips the engine") << "local words" << true << 1;
    }
    void onDeviceEngine()
    {
        QFETCH(QString, engineText);
        QFETCH(bool, translated);
        QFETCH(int, uploads);
        Harness h;
        h.vm->setUseWebSocket(false);
        h.vm->setTranslationEnabled(translated);
        int engineCalls = 0;
        h.vm->localASRReady = [] { return true; };
        h.vm->localASRTranscribe = [&, engineText](QString) -> QCoro::Task<std::optional<QString>> {
            ++engineCalls;
            co_return engineText == "<none>" ? std::nullopt : std::optional<QString>(engineText);
        };
        h.take(2.0);
        h.vm->stopRecordingAndTranscribe();
        if (uploads) {
            QTRY_COMPARE(h.posts.size(), uploads);
            QVERIFY(h.completions.isEmpty());
        } else {
            QTRY_COMPARE(h.completions, QStringList{engineText});
            QCOMPARE(h.vm->permissionStatusMessage(), QStringLiteral("Transcription complete"));
            QVERIFY(!h.vm->pendingNetworkRequest);
            QCOMPARE(h.event("vantorix.client.response.received").value("transport").toString(), QStringLiteral("http"));
        }
        QCOMPARE(engineCalls, translated ? 0 : 1);
    }

    void submitWebCommand()
    {
        Harness h;
        VoiceCommand command;
        command.id = "w";
        command.triggerPhrase = "search DOCS";
        command.iconName = "globe";
        command.iconColor = "#112233";
        QStringList opened;
        h.vm->openWebPage = [&](VoiceCommand c, QString context) -> QCoro::Task<ContentViewModel::TranscriptOutcome> {
            opened << c.id + ":" + context;
            co_return ContentViewModel::TranscriptOutcome{true, "Opened https://docs.example/?q=" + context + QString(100, 'x')};
        };
        h.vm->presentPendingWebCommand(command);
        h.vm->setPendingWebCommandInput("   ");
        h.vm->submitPendingWebCommand();
        h.settle();
        QVERIFY(h.vm->pendingWebCommand);
        QVERIFY(opened.isEmpty());

        h.vm->setPendingWebCommandInput("  cats ");
        h.vm->submitPendingWebCommand();
        QTRY_COMPARE(opened, QStringList{"w:cats"});
        h.settle();
        QVERIFY(!h.vm->pendingWebCommand);
        QCOMPARE(h.vm->executedCommandIcon(), QStringLiteral("globe"));
        QCOMPARE(h.vm->executedCommandColor, std::optional<QColor>(QColor("#112233")));
        QVERIFY(h.vm->toastMessage().startsWith("Search Docs: Opened https://docs.example/?q=cats"));
        QCOMPARE(h.vm->toastMessage().size(), QString("Search Docs: ").size() + 80);
        QCOMPARE(h.vm->toastType, ToastType::Success);
        h.clock.advance(2500);
        QVERIFY(h.vm->executedCommandIcon().isEmpty());
    }

    void runtimeModelAdoption_data()
    {
        QTest::addColumn<bool>("overrode");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");
        QTest::newRow("adopted") << false << "vendor/new" << "vendor/new";
        QTest::newRow("user's choice kept") << true << "vendor/new" << "microsoft/mai-transcribe-2";
        QTest::newRow("empty ignored") << false << "" << "microsoft/mai-transcribe-2";
    }
    void runtimeModelAdoption()
    {
        QFETCH(bool, overrode);
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        Harness h;
        h.defaults.setBool("userOverrodeSelectedModel", overrode);
        h.defaults.setString("selectedModel", stored);
        h.notifications.post("VantorixRuntimeConfigUpdated");
        h.settle();
        QCOMPARE(h.vm->selectedModel(), expected);
    }

    void activeRecordingStart()
    {
        Harness h;
        h.vm->beginActiveRecording("rec-1", "", std::nullopt);
        QCOMPARE(h.vm->activeRecordingTitle, std::optional<QString>("Untitled Recording"));
        QVERIFY(h.vm->isActiveRecordingMode());
        QVERIFY(h.vm->isRecording());
        h.settle();
        QCOMPARE(h.vm->toastMessage(), QStringLiteral("🔴 Active Recording Mode Started"));
    }

    void modelListStartsWithThePlaceholder()
    {
        UserDefaults::standard().remove(TranscriptionModel::cacheKey);
        Harness h;
        const auto models = h.vm->availableModels();
        QVERIFY(!models.isEmpty());
        QCOMPARE(models.first().code, QStringLiteral("microsoft/mai-transcribe-2"));
        h.vm->setSelectedModel("openai/gpt-4o-transcribe");
        QCOMPARE(h.vm->catalog().selectedModel(), QStringLiteral("openai/gpt-4o-transcribe"));
    }

    void connectionStateNeedsAToken()
    {
        Harness h;
        h.defaults.remove("connected_user_email");
        h.defaults.remove("is_connected_to_webapp");
        h.vm->restoreConnectionState("b@example.com");
        QCOMPARE(h.defaults.string("connected_user_email"), std::optional<QString>("b@example.com"));
        QVERIFY(h.defaults.boolValue("is_connected_to_webapp"));
    }
};

VANTORIX_TEST(ViewModelExtrasTest)
#include "tst_ViewModelExtras.moc"
