#include "support/TestRunner.h"
#include "transcription/TranscriptionSettings.h"

#include "ViewModelHarness.h"

#include "api/RuntimeConfigManager.h"
#include "transcription/DictationLanguages.h"

#include <QTest>
#include <functional>

using namespace harness;

class ViewModelExtrasTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void onDeviceEngine_data()
    {
        QTest::addColumn<QString>("engineText"); // "<none>": the engine gives nothing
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
        h.vm->preferences().setUseWebSocket(false);
        h.vm->preferences().setTranslationEnabled(translated);
        int engineCalls = 0;
        h.roles.engineReady = [] { return true; };
        h.roles.engine = [&, engineText](QString) -> QCoro::Task<std::optional<QString>> {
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
            QVERIFY(!h.vm->take().pendingNetworkRequest);
            QCOMPARE(h.event("vantorix.client.response.received").value("transport").toString(),
                     QStringLiteral("http"));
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
        h.roles.webPage = [&](VoiceCommand c, QString context) -> QCoro::Task<ContentViewModel::TranscriptOutcome> {
            opened << c.id + ":" + context;
            co_return ContentViewModel::TranscriptOutcome{
                true, "Opened https://docs.example/?q=" + context + QString(100, 'x')};
        };
        h.vm->presentPendingWebCommand(command);
        h.vm->setPendingWebCommandInput("   ");
        h.vm->submitPendingWebCommand();
        h.settle();
        QVERIFY(h.vm->pendingWebCommand());
        QVERIFY(opened.isEmpty());

        h.vm->setPendingWebCommandInput("  cats ");
        h.vm->submitPendingWebCommand();
        QTRY_COMPARE(opened, QStringList{"w:cats"});
        h.settle();
        QVERIFY(!h.vm->pendingWebCommand());
        QCOMPARE(h.vm->executedCommandIcon(), QStringLiteral("globe"));
        QCOMPARE(h.vm->executedCommandColor(), std::optional<QColor>(QColor("#112233")));
        QVERIFY(h.vm->toastMessage().startsWith("Search Docs: Opened https://docs.example/?q=cats"));
        QCOMPARE(h.vm->toastMessage().size(), QString("Search Docs: ").size() + 80);
        QCOMPARE(h.vm->toastType(), ToastType::Success);
        h.clock.advance(2500);
        QVERIFY(h.vm->executedCommandIcon().isEmpty());
    }

    void runtimeModelAdoption_data()
    {
        QTest::addColumn<bool>("overrode");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");
        QTest::newRow("adopted") << false << "vendor/new"
                                 << "vendor/new";
        QTest::newRow("user's choice kept") << true << "vendor/new"
                                            << "microsoft/mai-transcribe-2";
        QTest::newRow("empty ignored") << false << ""
                                       << "microsoft/mai-transcribe-2";
    }
    void runtimeModelAdoption()
    {
        QFETCH(bool, overrode);
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        Harness h;
        h.defaults.setBool("userOverrodeSelectedModel", overrode);
        h.defaults.setString("selectedModel", stored);
        h.notifications.post(RuntimeConfigManager::kUpdatedNotification, VantorixRuntimeConfig{});
        h.settle();
        QCOMPARE(h.vm->selectedModel(), expected);
    }

    void activeRecordingStart()
    {
        Harness h;
        h.vm->beginActiveRecording("rec-1", "", std::nullopt);
        QCOMPARE(h.vm->take().activeRecordingTitle, std::optional<QString>("Untitled Recording"));
        QVERIFY(h.vm->isActiveRecordingMode());
        QVERIFY(h.vm->isRecording());
        h.settle();
        QCOMPARE(h.vm->toastMessage(), QStringLiteral("🔴 Active Recording Mode Started"));
    }

    void modelListStartsWithThePlaceholder()
    {
        Harness h; // fresh memory settings: no cached catalog
        QVERIFY(!h.defaults.contains(transcriptionsettings::kModelCatalogCache.name));
        const auto models = h.vm->preferences().catalog().availableModels();
        QVERIFY(!models.isEmpty());
        QCOMPARE(models.first().code, QStringLiteral("microsoft/mai-transcribe-2"));
        h.vm->preferences().setSelectedModel("openai/gpt-4o-transcribe");
        QCOMPARE(h.vm->preferences().catalog().selectedModel(), QStringLiteral("openai/gpt-4o-transcribe"));
    }

    // A fresh view model on the harness's fakes, after the given set-up.
    static void rebuild(Harness &h, const std::function<void()> &before = {})
    {
        h.vm.reset();
        if (before)
            before();
        h.vm = std::make_unique<ContentViewModel>(h.services());
    }

    void unsentRetryOnConnect_data()
    {
        QTest::addColumn<bool>("connectedAtStart");
        QTest::addColumn<QString>("changes"); // t: connected, f: disconnected
        QTest::addColumn<int>("retries");
        QTest::newRow("already connected") << true << "" << 1;
        QTest::newRow("disconnected") << false << "" << 0;
        QTest::newRow("connects later") << false << "t" << 1;
        QTest::newRow("repeated value") << true << "tt" << 1;
        QTest::newRow("drops only") << true << "ff" << 1;
        QTest::newRow("drop and return twice") << true << "ftft" << 3;
    }
    void unsentRetryOnConnect()
    {
        QFETCH(bool, connectedAtStart);
        QFETCH(QString, changes);
        QFETCH(int, retries);
        Harness h;
        rebuild(h, [&] {
            h.unsentRetries = 0;
            h.socket.connected = connectedAtStart;
        });
        for (const QChar c : changes)
            h.socket.announceConnected(c == 't');
        QCOMPARE(h.unsentRetries, retries);
        // Gone with the view model: later changes reach nothing.
        h.vm.reset();
        h.socket.announceConnected(false);
        h.socket.announceConnected(true);
        QCOMPARE(h.unsentRetries, retries);
    }

    void deviceRefreshAtStart_data()
    {
        QTest::addColumn<bool>("connectedToWebApp");
        QTest::addColumn<bool>("renewed");
        QTest::addColumn<QString>("sessionEmail"); // empty: the session carries none
        QTest::addColumn<bool>("anon");
        QTest::addColumn<int>("refreshes");
        QTest::addColumn<QString>("email");
        QTest::addColumn<int>("reconnects");
        QTest::newRow("not connected") << false << true << "b@example.com" << false << 0 << "" << 0;
        QTest::newRow("refresh fails") << true << false << "" << false << 1 << "a@example.com" << 0;
        QTest::newRow("renewed with e-mail") << true << true << "b@example.com" << false << 1 << "b@example.com" << 1;
        QTest::newRow("renewed without e-mail") << true << true << "" << false << 1 << "a@example.com" << 1;
        QTest::newRow("mode change instead") << true << true << "" << true << 1 << "a@example.com" << 0;
    }
    void deviceRefreshAtStart()
    {
        QFETCH(bool, connectedToWebApp);
        QFETCH(bool, renewed);
        QFETCH(QString, sessionEmail);
        QFETCH(bool, anon);
        QFETCH(int, refreshes);
        QFETCH(QString, email);
        QFETCH(int, reconnects);
        Harness h;
        rebuild(h, [&] {
            h.deviceRefreshes = 0;
            h.defaults.setBool("is_connected_to_webapp", connectedToWebApp);
            // A saved account with a token counts as connected at start: the
            // auto-login restores the flag. Not connected means no saved account.
            if (!connectedToWebApp)
                h.defaults.remove("connected_user_email");
            h.defaults.setBool("useAnonMode", anon);
            if (renewed) {
                VantorixConnectSession session;
                session.success = true;
                session.access_token = "tok2";
                if (!sessionEmail.isEmpty())
                    session.email = sessionEmail;
                h.renewedSession = session;
            }
        });
        h.settle();
        QCOMPARE(h.deviceRefreshes, refreshes);
        QCOMPARE(h.vm->userEmail(), email);
        QCOMPARE(h.socket.reconnects, reconnects);
        QCOMPARE(h.socket.lite, anon && renewed && connectedToWebApp);
    }

    void onboardingGatesTheAddressBook_data()
    {
        QTest::addColumn<bool>("onboarded");
        QTest::newRow("onboarded") << true;
        QTest::newRow("before onboarding") << false;
    }
    void onboardingGatesTheAddressBook()
    {
        QFETCH(bool, onboarded);
        Harness h;
        int fetches = 0;
        rebuild(h, [&] { h.defaults.setBool("has_completed_onboarding", onboarded); });
        h.roles.contactsFetch = [&] { ++fetches; };
        h.settle();
        // The address book's status is read on a worker.
        QTRY_COMPARE(h.vm->contactsPermissionGranted(), onboarded);
        QTRY_COMPARE(fetches, onboarded ? 1 : 0);
    }

    void freshInstallDefaults()
    {
        Harness h;
        installDictationLanguageSources({[] { return QStringList(); }, [] { return QStringList(); }});
        rebuild(h, [&] {
            for (const QString &key : h.defaults.keys())
                h.defaults.remove(key);
        });
        installDictationLanguageSources(DictationLanguageSources::system());
        ContentViewModel &vm = *h.vm;
        QCOMPARE(vm.selectedLanguage(), QStringLiteral("auto"));
        QVERIFY(vm.dictationLanguages().isEmpty());
        QCOMPARE(h.defaults.string("selectedLanguage"), std::optional<QString>("auto"));
        QCOMPARE(vm.selectedModel(), QStringLiteral("microsoft/mai-transcribe-2"));
        QCOMPARE(vm.selectedTranslationLanguage(), QStringLiteral("en"));
        QVERIFY(!vm.keepFillerWords());
        QVERIFY(vm.privacyModeEnabled());
        QVERIFY(vm.stackOverlappingRecordings());
        QVERIFY(vm.enableFunctions());
        QVERIFY(vm.chatModeEnabled());
        QVERIFY(!vm.realTimePreviewEnabled());
        QVERIFY(!vm.translationEnabled());
        QVERIFY(vm.userEmail().isEmpty());
        QCOMPARE(vm.visualizationVolatility(), 1.0);
        QCOMPARE(vm.visualizationDamping(), 0.6);
    }

    void languagesPickTheSpokenLanguage_data()
    {
        QTest::addColumn<QStringList>("languages");
        QTest::addColumn<QString>("selected");
        QTest::newRow("one") << QStringList{"fr"} << "fr";
        QTest::newRow("two") << QStringList{"fr", "en"} << "auto";
        QTest::newRow("none") << QStringList{} << "auto";
    }
    void languagesPickTheSpokenLanguage()
    {
        QFETCH(QStringList, languages);
        QFETCH(QString, selected);
        Harness h;
        h.vm->preferences().setDictationLanguages({"de"});
        h.vm->preferences().setDictationLanguages(languages);
        QCOMPARE(h.vm->selectedLanguage(), selected);
        QCOMPARE(h.defaults.stringArray("dictationLanguages"), std::optional<QStringList>(languages));
        QCOMPARE(h.defaults.string("selectedLanguage"), std::optional<QString>(selected));
        // The spoken language alone does not change the list.
        h.vm->preferences().setSelectedLanguage("it");
        QCOMPARE(h.vm->dictationLanguages(), languages);
    }

    void activePairWinsOverTheSetting()
    {
        Harness h;
        h.vm->preferences().setTranslationEnabled(true);
        h.vm->preferences().setSelectedTranslationLanguage("de");
        h.vm->translateNextTake(TakeTranslation{"en", "fr"});
        QCOMPARE(h.vm->effectiveTranslation(), std::optional<TakeTranslation>(TakeTranslation{"en", "fr"}));
        h.vm->translateNextTake(std::nullopt);
        QCOMPARE(h.vm->effectiveTranslation(), std::optional<TakeTranslation>(TakeTranslation{"auto", "de"}));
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
