// The onboarding: the flow and its key, the permission steps' poll, the try
// step's fallback, and the keycaps' motion.

#include "ViewModelHarness.h"
#include "support/TakeStateDriver.h"

#include "account/KeyPromptMotion.h"
#include "account/OnboardingFlow.h"
#include "account/PermissionStepModel.h"
#include "account/TryStepModel.h"
#include "support/TestRunner.h"

#include "platform/memory/MemoryPermissions.h"

#include <QSignalSpy>
#include <QTest>

class OnboardingTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void flowOnlyMovesForwardAndWritesTheKeyFirst();
    void stepRows();
    void microphoneStep();
    void pasteStepSeesTrustWithinOnePoll();
    void tryStepFallback_data();
    void tryStepFallback();
    void tryStepTextArrivedFirst();
    void clickStartsAPlainTakeAndClickStops();
    void pressCurve_data();
    void pressCurve();
    void keyLook();
};

void OnboardingTest::flowOnlyMovesForwardAndWritesTheKeyFirst()
{
    UserDefaults defaults;
    OnboardingFlow flow(defaults);
    QCOMPARE(flow.step(), OnboardingStep::Microphone);
    flow.advance(OnboardingStep::Paste);
    flow.advance(OnboardingStep::Microphone);
    QCOMPARE(flow.step(), OnboardingStep::Paste);
    bool keyWhenFinished = false;
    connect(&flow, &OnboardingFlow::finished, this,
            [&] { keyWhenFinished = defaults.boolValue("has_completed_onboarding"); });
    flow.complete();
    QVERIFY(keyWhenFinished);
    QVERIFY(!onboarding::stepFromRaw(3));
    QCOMPARE(onboarding::stepFromRaw(2), std::optional<OnboardingStep>(OnboardingStep::TryIt));
}

void OnboardingTest::stepRows()
{
    using onboarding::RowState;
    QCOMPARE(onboarding::rowState(OnboardingStep::Microphone, OnboardingStep::Paste), RowState::Done);
    QCOMPARE(onboarding::rowState(OnboardingStep::Paste, OnboardingStep::Paste), RowState::Current);
    QCOMPARE(onboarding::rowState(OnboardingStep::TryIt, OnboardingStep::Paste), RowState::Later);
    QCOMPARE(onboarding::accessibilityValue(RowState::Done), QString("Done"));
    QCOMPARE(onboarding::accessibilityValue(RowState::Current), QString("Current step"));
    QCOMPARE(onboarding::accessibilityValue(RowState::Later), QString());
}

void OnboardingTest::microphoneStep()
{
    ManualClock clock;
    MemoryPermissions permissions;
    QList<PrivacyPane> helps;
    int nexts = 0;
    PermissionStepModel step(
        PermissionStepModel::Kind::Microphone, permissions, clock, [&](PrivacyPane p) { helps << p; },
        [&] { ++nexts; });
    QCOMPARE(step.primaryTitle(), QString("Allow the microphone"));
    step.primaryAction();
    QTRY_VERIFY(step.isGranted()); // the answer shows without waiting for the poll
    QCOMPARE(step.primaryTitle(), QString("Continue"));
    QCOMPARE(step.grantedText(), QString("The microphone is on"));
    step.primaryAction();
    QCOMPARE(nexts, 1);

    // Turned off in the settings: seen at the next poll.
    permissions.microphone = Permissions::Status::Denied;
    clock.advance(999);
    QVERIFY(step.isGranted());
    clock.advance(1);
    QVERIFY(!step.isGranted());
    QCOMPARE(step.explanation(),
             QString("The microphone is off for Vantorix. Turn it on in your desktop's sound settings."));
    QVERIFY(!step.primaryHasReturn());
    step.primaryAction();
    QCOMPARE(helps, QList<PrivacyPane>{PrivacyPane::Microphone});
    QCOMPARE(permissions.microphoneRequests, 1); // nothing requested again
}

void OnboardingTest::pasteStepSeesTrustWithinOnePoll()
{
    ManualClock clock;
    MemoryPermissions permissions;
    QList<PrivacyPane> helps;
    int nexts = 0;
    auto step = std::make_unique<PermissionStepModel>(
        PermissionStepModel::Kind::Paste, permissions, clock, [&](PrivacyPane p) { helps << p; }, [&] { ++nexts; });
    QVERIFY(step->primaryHasReturn());
    step->primaryAction();
    QCOMPARE(helps, QList<PrivacyPane>{PrivacyPane::Accessibility});
    permissions.accessibility = true; // turned on without an announcement
    clock.advance(1000);
    QVERIFY(step->isTrusted());
    QCOMPARE(step->primaryTitle(), QString("Continue"));
    step.reset();
    QCOMPARE(clock.pendingTimers(), 0); // the poll stops with the step
}

void OnboardingTest::tryStepFallback_data()
{
    QTest::addColumn<QString>("transcript");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("problem");
    QTest::newRow("words") << "  buy milk \n"
                           << "buy milk"
                           << "";
    QTest::newRow("nothing") << " \n "
                             << ""
                             << "Didn’t catch that. Try again.";
    QTest::newRow("error prefix") << "Network error: offline"
                                  << ""
                                  << "Network error: offline";
    QTest::newRow("lower-case error is words") << "error bars are fine"
                                               << "error bars are fine"
                                               << "";
}

void OnboardingTest::tryStepFallback()
{
    QFETCH(QString, transcript);
    QFETCH(QString, text);
    QFETCH(QString, problem);
    harness::Harness h;
    TryStepModel step(*h.vm, h.clock, {[] { return QStringList{"Ctrl", "Alt"}; }, nullptr, nullptr});
    QCOMPARE(step.detail(), QString("Hold Ctrl+Alt and talk. Let go to finish."));
    step.setText("   "); // blank text in the editor does not count
    TakeStateDriver(*h.vm).setIsTranscribing(true);
    TakeStateDriver(*h.vm).setTranscriptionText(transcript);
    TakeStateDriver(*h.vm).setIsTranscribing(false);
    h.clock.advance(799);
    QCOMPARE(step.text(), QString("   "));
    h.clock.advance(1);
    QCOMPARE(step.text().trimmed(), text);
    QCOMPARE(step.problem().value_or(QString()), problem);
    QCOMPARE(step.isDone(), !text.isEmpty());
    if (step.isDone())
        QCOMPARE(step.title(), QString("That’s how it works"));
}

void OnboardingTest::tryStepTextArrivedFirst()
{
    harness::Harness h;
    TryStepModel step(*h.vm, h.clock, {[] { return QStringList{"F5"}; }, nullptr, nullptr});
    TakeStateDriver(*h.vm).setIsTranscribing(true);
    step.setText("typed by the pipeline");
    QVERIFY(!step.isDone());
    TakeStateDriver(*h.vm).setTranscriptionText("something else");
    TakeStateDriver(*h.vm).setIsTranscribing(false);
    QVERIFY(step.isDone());
    h.clock.advance(800);
    QCOMPARE(step.text(), QString("typed by the pipeline"));
}

void OnboardingTest::clickStartsAPlainTakeAndClickStops()
{
    harness::Harness h;
    TryStepModel step(*h.vm, h.clock, {[] { return QStringList{"F5"}; }, nullptr, nullptr});
    h.vm->prepareTake(RecordingMode::ChatCompletion, true);
    step.toggleTakeByClick();
    QVERIFY(step.startedByClick());
    QVERIFY(!h.vm->isRecording());
    h.clock.advance(50);
    QCOMPARE(h.vm->take().currentRecordingMode, RecordingMode::Transcription);
    QVERIFY(!h.vm->take().isVoiceToChat);
    QCOMPARE(h.capture.startedPaths.size(), 1);
    QTRY_VERIFY(h.vm->isRecording());
    QCOMPARE(step.statusLine(), QString("Listening. Click the key to finish."));
    QVERIFY(!step.skipVisible());
    // A second click stops the take and sends it (never a cancel).
    h.take(1.0); // what the microphone recorded
    step.toggleTakeByClick();
    QTRY_VERIFY(!h.vm->isRecording());
    QVERIFY(h.vm->isTranscribing());
    QVERIFY(!step.startedByClick());
    QCOMPARE(step.statusLine(), QString("Writing…"));
}

void OnboardingTest::pressCurve_data()
{
    QTest::addColumn<double>("phase");
    QTest::addColumn<double>("press");
    QTest::addColumn<double>("ripple"); // -1: none
    QTest::newRow("start") << 0.0 << 0.0 << 0.0;
    QTest::newRow("half way down") << 0.075 << 0.5 << 0.075;
    QTest::newRow("held, ring half grown") << 0.5 << 1.0 << 0.5;
    QTest::newRow("coming up") << 0.9 << 0.5 << 0.9;
    QTest::newRow("resting, no ring") << 1.5 << 0.0 << -1.0;
}

void OnboardingTest::pressCurve()
{
    QFETCH(double, phase);
    QFETCH(double, press);
    QFETCH(double, ripple);
    const auto frame = keyprompt::frameAt(phase, false, false);
    QVERIFY(qAbs(frame.press - press) < 1e-9);
    QCOMPARE(frame.ripple.value_or(-1.0), ripple);
    QVERIFY(!frame.glowing);
}

void OnboardingTest::keyLook()
{
    const auto half = keyprompt::lookFor(1.0, 0.5);
    QCOMPARE(half.ringScale, 1.2);
    QVERIFY(qAbs(half.ringOpacity - 0.35) < 1e-9);
    QCOMPARE(half.faceOffset, 7.0);
    const auto held = keyprompt::frameAt(0.3, true, true);
    QCOMPARE(held.press, 1.0);
    QVERIFY(!held.ripple && held.glowing);
    const auto still = keyprompt::frameAt(0.3, false, true);
    QCOMPARE(still.press, 0.0);
    QVERIFY(!still.ripple && !still.glowing);
    QCOMPARE(keyprompt::keyWidth(20), 92.0);
    QCOMPARE(keyprompt::keyWidth(100), 152.0);
    QCOMPARE(keyprompt::phaseAt(QDateTime(QDate(2001, 1, 1), QTime(0, 0, 3, 500), Qt::UTC)), 1.5);
}

VANTORIX_TEST(OnboardingTest)
#include "tst_Onboarding.moc"
