#include "support/TestRunner.h"
#include "transcription/TranscriptionSettings.h"
#include "support/TakeStateDriver.h"

#include "ViewModelHarness.h"
#include "pipeline/TakeControl.h"

#include <QTest>

using namespace harness;

class TakeControlTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void press_data()
    {
        QTest::addColumn<int>("access");
        QTest::addColumn<bool>("grant");
        QTest::addColumn<int>("starts");
        QTest::addColumn<int>("permissionWindows");
        QTest::addColumn<int>("prewarms");
        QTest::newRow("authorized") << int(TakeControl::MicrophoneAccess::Authorized) << false << 1 << 0 << 1;
        QTest::newRow("asked, granted") << int(TakeControl::MicrophoneAccess::NotDetermined) << true << 0 << 0 << 1;
        QTest::newRow("asked, refused") << int(TakeControl::MicrophoneAccess::NotDetermined) << false << 0 << 1 << 0;
        QTest::newRow("denied") << int(TakeControl::MicrophoneAccess::Denied) << false << 0 << 1 << 0;
    }
    void press()
    {
        QFETCH(int, access);
        QFETCH(bool, grant);
        QFETCH(int, starts);
        QFETCH(int, permissionWindows);
        QFETCH(int, prewarms);
        Harness h;
        int windows = 0, warm = 0, bars = 0;
        h.roles.prewarm = [&] { ++warm; };
        TakeControl::Hooks hooks;
        hooks.microphoneAccess = [access] { return TakeControl::MicrophoneAccess(access); };
        hooks.requestMicrophoneAccess = [grant](auto answer) { answer(grant); };
        hooks.showMicrophonePermissionWindow = [&] { ++windows; };
        hooks.showFloatingBar = [&] { ++bars; };
        TakeControl control(h.vm.get(), hooks);
        control.handleHotkeyPress();
        h.settle();
        QCOMPARE(h.capture.startedPaths.size(), starts);
        QCOMPARE(bars, starts);
        QCOMPARE(windows, permissionWindows);
        QCOMPARE(warm, prewarms);
    }

    void pressDuringATailClosesItFirst()
    {
        Harness h;
        TakeControl control(h.vm.get(), {});
        control.showRecordingWindow();
        h.capture.beforeRelease = 1.0;
        control.stopRecordingAndTranscribe(3.0);
        QVERIFY(h.vm->hasTailFallback());
        control.showRecordingWindow(); // the previous take is still in its tail
        QVERIFY(!h.vm->hasTailFallback());
        QCOMPARE(h.capture.startedPaths.size(), 1);
        h.settle();
        QCOMPARE(h.capture.startedPaths.size(), 2);
        control.showRecordingWindow(); // capturing: nothing more
        QCOMPARE(h.capture.startedPaths.size(), 2);
    }

    void cancelOnlyWhenSomethingRuns()
    {
        Harness h;
        TakeControl control(h.vm.get(), {});
        control.cancelRecording();
        h.settle();
        QCOMPARE(h.vm->permissionStatusMessage(), QStringLiteral("Ready to record"));
        TakeStateDriver(*h.vm).setIsTranscribing(true);
        control.cancelRecording();
        h.settle();
        QCOMPARE(h.vm->permissionStatusMessage(), QStringLiteral("Recording canceled"));
    }

    void placeholderModel()
    {
        UserDefaults defaults; // memory settings without a cached catalog
        defaults.remove(transcriptionsettings::kModelCatalogCache.name);
        const auto models = cachedTranscriptionModels(defaults, "");
        QCOMPARE(models.size(), 1);
        QCOMPARE(models.first().code, QString());
        QCOMPARE(models.first().description, QString::fromUtf8("Loading models\u2026"));
        QVERIFY(!models.first().isDefault && !models.first().tier);
    }
};

VANTORIX_TEST(TakeControlTest)
#include "tst_TakeControl.moc"
