#include "support/TakeStateDriver.h"
#include "support/TestRunner.h"

#include "ViewModelHarness.h"

#include "platform/Platform.h"
#include "platform/UserDefaults.h"

#include <QTest>

using namespace harness;

// A view model whose collaborators nobody connected: every missing one is a
// visible "not available", nothing reaches the application's shared services,
// and a take still ends once, with the reason shown.
class UnwiredViewModelTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void leavesTheApplicationsSettingsAlone()
    {
        platform::MemoryServices platform; // the application's settings
        UserDefaults &appSettings = platform.defaults();
        appSettings.remove("dictationLanguages");
        appSettings.remove("selectedLanguage");
        ContentViewModel::Services s;
        s.fetchModelCatalog = false;
        ContentViewModel vm(s);
        // Loading the preferences writes the languages back: into its own store.
        QVERIFY(vm.settings().contains("dictationLanguages"));
        QVERIFY(!appSettings.contains("dictationLanguages"));
        QVERIFY(&vm.settings() != &appSettings);

        vm.startRecording(); // nobody signs in
        QCOMPARE(vm.permissionStatusMessage(), QStringLiteral("Please sign in to use transcription"));
        QVERIFY(!vm.isRecording());
    }

    void takeWithoutTheServiceEndsOnceWithTheReason()
    {
        Harness h; // its temporary folder and take writer
        ContentViewModel::Services s;
        s.defaults = &h.defaults;
        s.clock = &h.clock;
        s.scheduler = &h.clock;
        s.accessToken = [] { return std::optional<QString>("tok"); };
        s.fetchModelCatalog = false;
        ContentViewModel vm(s);
        QStringList completions;
        QObject::connect(&vm, &ContentViewModel::transcriptionCompleted, &vm,
                         [&](const QString &text) { completions << text; });
        vm.preferences().setUseWebSocket(false);
        const QString file = h.take(1.5);
        TakeStateDriver::take(vm).recordingURL = file;

        vm.stopRecordingAndTranscribe();
        QTRY_COMPARE(completions, QStringList{QString()});
        QCOMPARE(vm.permissionStatusMessage(), QStringLiteral("Please sign in"));
        QTRY_COMPARE(vm.toastMessage(), QStringLiteral("❌ Please sign in to use transcription"));
        QVERIFY(!vm.take().pendingNetworkRequest);
        QVERIFY(!vm.isTranscribing());
        QCOMPARE(completions.size(), 1);
    }
};

VANTORIX_TEST(UnwiredViewModelTest)
#include "tst_UnwiredViewModel.moc"
