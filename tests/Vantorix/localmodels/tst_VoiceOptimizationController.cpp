#include "BenchmarkRig.h"

#include "support/TestRunner.h"
#include "support/WordEdits.h"

#include "localmodels/AudioInputSampleRecorder.h"
#include "localmodels/QtDaemonProcess.h"
#include "platform/audio/linux/WavFileAudioInput.h"

#include <QProcess>
#include <QStandardPaths>

#include <QTest>

namespace {
const ASREngine &engine(ASREngine::Id id)
{
    return ASREngine::of(id);
}

// Starts a run without waiting for it; the flag turns true when it ends.
std::shared_ptr<bool> startRun(QCoro::Task<void> task)
{
    auto done = std::make_shared<bool>(false);
    [](QCoro::Task<void> t, std::shared_ptr<bool> d) -> QCoro::Task<> {
        co_await t;
        *d = true;
    }(std::move(task), done);
    return done;
}

bool finish(const std::shared_ptr<bool> &done)
{
    return QTest::qWaitFor([&] { return *done; }, 10000);
}
} // namespace

class VoiceOptimizationControllerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void noSampleRefuses()
    {
        BenchmarkRig rig;
        VoiceOptimizationController &c = *rig.controller;
        QCOMPARE(c.latencyScaleMs(), 1.0);
        QCOMPARE(c.coldWarmScaleMs(), 1.0);
        QCOMPARE(c.ramScaleMB(), 1.0);
        QVERIFY(finish(startRun(c.testAllSequential())));
        QCOMPARE(c.statusMessage(), QString("Record a sample first."));
        QVERIFY(finish(startRun(c.testColdWarmAll())));
        QCOMPARE(c.statusMessage(), QString("Record a sample first."));
        QVERIFY(finish(startRun(c.testAllConcurrent())));
        QCOMPARE(c.statusMessage(), QString("Record a sample first."));
        auto one = startRun(c.test(engine(ASREngine::Id::appleSpeech)));
        QVERIFY(finish(one));
        QCOMPARE(c.statusMessage(), QString("Record a sample first."));
        QVERIFY(c.results().isEmpty() && c.running().isEmpty());
    }

    void recordingCountsDown()
    {
        BenchmarkRig rig;
        VoiceOptimizationController &c = *rig.controller;
        QStringList statuses;
        connect(&c, &VoiceOptimizationController::changed, this, [&] {
            if (statuses.isEmpty() || statuses.last() != c.statusMessage())
                statuses << c.statusMessage();
        });
        rig.recordSample();
        QCOMPARE(statuses,
                 QStringList({"Recording… 3s", "Recording… 2s", "Recording… 1s",
                              "3-second sample ready. Test a single engine or all of them."}));
        QVERIFY(c.sampleFile() && QFile::exists(*c.sampleFile()));
        QVERIFY(c.sampleFile()->startsWith(rig.data.path()));
        QVERIFY(!c.isRecording());
        QCOMPARE(rig.recorder.stops, 1);

        // Ended early by the button: the same end; a refused start keeps the sample.
        c.recordSample();
        rig.clock.advance(1000);
        c.stopRecording();
        QCOMPARE(c.statusMessage(), QString("3-second sample ready. Test a single engine or all of them."));
        rig.clock.advance(5000);
        QCOMPARE(rig.recorder.stops, 2);
        rig.recorder.refuse = true;
        c.recordSample();
        QCOMPARE(c.statusMessage(), QString("Couldn't start recording (check microphone permission)."));
        QVERIFY(!c.isRecording());
        QVERIFY(c.sampleFile().has_value());
    }

    // The sample is written while the GUI goes on: until it is, the window
    // stays recording and neither button starts anything; the controller may
    // go away meanwhile.
    void theSampleIsWrittenWhileTheWindowGoesOn()
    {
        BenchmarkRig rig;
        VoiceOptimizationController &c = *rig.controller;
        rig.recordSample();
        const QString first = *c.sampleFile();
        rig.recorder.hold.emplace();
        rig.recorder.hold->start();
        c.recordSample();
        rig.clock.advance(1000);
        c.stopRecording();
        QCOMPARE(rig.recorder.stops, 2);
        QVERIFY(c.isRecording());
        QCOMPARE(c.statusMessage(), QString("Recording… 2s"));
        c.stopRecording();
        c.recordSample();
        rig.clock.advance(5000);
        QCOMPARE(rig.recorder.stops, 2);
        QCOMPARE(c.sampleFile(), first);
        rig.recorder.hold->finish();
        QTRY_VERIFY(!c.isRecording());
        QCOMPARE(c.statusMessage(), QString("3-second sample ready. Test a single engine or all of them."));

        // Closed mid-write: nothing is left waiting on the controller.
        rig.recorder.hold.emplace();
        rig.recorder.hold->start();
        c.recordSample();
        c.stopRecording();
        rig.controller.reset();
        rig.recorder.hold->finish();
        QTest::qWait(20);
        QCOMPARE(rig.recorder.stops, 3);

        // Closed while recording: the recording is dropped, not written.
        BenchmarkRig other;
        other.controller->recordSample();
        other.controller.reset();
        QCOMPARE(other.recorder.discards, 1);
        QCOMPARE(other.recorder.stops, 0);
    }

    void memoryIsSampledEverySecondWhileShown()
    {
        BenchmarkRig rig;
        VoiceOptimizationController &c = *rig.controller;
        int changes = 0;
        connect(&c, &VoiceOptimizationController::changed, this, [&] { ++changes; });
        c.startRAMTimer();
        QCOMPARE(c.appRAMMB(), 42.4);
        rig.clock.advance(3000);
        QCOMPARE(changes, 4);
        c.startRAMTimer(); // restarted, not doubled
        rig.clock.advance(1000);
        QCOMPARE(changes, 6);
        c.stopRAMTimer();
        rig.clock.advance(5000);
        QCOMPARE(changes, 6);
    }

    void sequentialRunMeasuresTheAvailableEngines()
    {
        BenchmarkRig rig;
        VoiceOptimizationController &c = *rig.controller;
        rig.recordSample();
        QStringList statuses;
        connect(&c, &VoiceOptimizationController::changed, this, [&] {
            if (statuses.isEmpty() || statuses.last() != c.statusMessage())
                statuses << c.statusMessage();
        });
        auto run = startRun(c.testAllSequential());
        QVERIFY(finish(run));
        QCOMPARE(statuses, QStringList({"Testing all engines sequentially…", "Sequential run complete."}));
        QCOMPARE(c.results().keys(), QStringList({"appleSpeech", "whisperLargeV3", "whisperTurbo"}));
        const auto sphinx = c.results().value("appleSpeech");
        QVERIFY(sphinx.ok);
        QCOMPARE(sphinx.text, std::optional<QString>("please call me back"));
        QVERIFY(sphinx.milliseconds > 0);
        const auto whisper = c.results().value("whisperTurbo");
        QVERIFY(!whisper.ok);
        QVERIFY(!whisper.text);
        QVERIFY(whisper.milliseconds > 0);
        QVERIFY(c.running().isEmpty());
        QVERIFY(c.latencyScaleMs() >= sphinx.milliseconds);

        // A second run of one engine replaces its own result only.
        const QUuid whisperId = whisper.id;
        auto again = startRun(c.test(engine(ASREngine::Id::appleSpeech)));
        QVERIFY(finish(again));
        QCOMPARE(c.results().size(), 3);
        QVERIFY(c.results().value("appleSpeech").id != sphinx.id);
        QCOMPARE(c.results().value("whisperTurbo").id, whisperId);
    }

    void unavailableEngines()
    {
        BenchmarkRig rig(false);
        VoiceOptimizationController &c = *rig.controller;
        rig.recordSample();
        auto run = startRun(c.testAllConcurrent());
        QVERIFY(finish(run));
        QCOMPARE(c.statusMessage(), QString("Concurrent run complete."));
        QVERIFY(c.results().isEmpty());
        auto kit = startRun(c.test(engine(ASREngine::Id::whisperKit)));
        QVERIFY(finish(kit));
        QCOMPARE(
            c.statusMessage(),
            QString(
                "WhisperKit (CoreML) is not available on this computer: it needs Core ML, which Linux does not have."));
    }

    void coldAndWarm()
    {
        BenchmarkRig rig;
        VoiceOptimizationController &c = *rig.controller;
        rig.recordSample();
        auto run = startRun(c.testColdWarm(engine(ASREngine::Id::appleSpeech)));
        QCOMPARE(c.statusMessage(), QString("Pocketsphinx (on this computer): cold run (loading model)…"));
        QVERIFY(c.running().contains("appleSpeech"));
        QVERIFY(finish(run));
        const auto r = c.coldWarm().value("appleSpeech");
        QVERIFY(r.ok && r.forcedCold && r.warmMs);
        QCOMPARE(c.statusMessage(),
                 QString("Pocketsphinx (on this computer): cold %1 ms · warm %2 ms")
                     .arg(qint64(r.coldMs))
                     .arg(qint64(*r.warmMs)));
        auto whisper = startRun(c.testColdWarm(engine(ASREngine::Id::whisperLargeV3)));
        QVERIFY(finish(whisper));
        QCOMPARE(c.statusMessage(), QString("Whisper large-v3 (torch): no result."));
        QVERIFY(!c.coldWarm().value("whisperLargeV3").warmMs);
    }

    // The whole benchmark on this machine: a spoken sentence played as the
    // microphone is recorded as the sample, the real recognition daemon of the
    // speech environment gives its words, the Whisper engines give none.
    void realSampleThroughTheDaemon()
    {
        const QString setup = qEnvironmentVariable("VANTORIX_SOURCE_DIR") + "/scripts/setup-local-speech";
        if (QStandardPaths::findExecutable("flite").isEmpty())
            QSKIP("flite speaks the sample");
        QTemporaryDir data;
        if (QProcess::execute(setup, {data.path()}) != 0)
            QSKIP("the local speech environment cannot be made here (python3-venv, python3-pocketsphinx)");
        const QString sentence = QStringLiteral("call me back in ten minutes");
        QVERIFY(QProcess::execute("flite", {"-voice", "kal16", "-t", sentence, "-o", data.filePath("voice.wav")}) == 0);

        QtScheduler scheduler;
        LocalASRService service({[] { return QStringLiteral("server"); }, &scheduler,
                                 [] { return std::make_unique<QtDaemonProcess>(); },
                                 QDir(data.path()).filePath("Vantorix")});
        WavFileAudioInput microphone(data.filePath("voice.wav"));
        AudioInputSampleRecorder recorder(microphone);
        QTemporaryDir samples;
        VoiceOptimizationController c({&service, &recorder, &scheduler, samples.path(), {}});
        c.recordSample();
        QVERIFY(c.isRecording());
        QTRY_VERIFY_WITH_TIMEOUT(c.sampleFile().has_value(), 10000);
        QCOMPARE(QFileInfo(*c.sampleFile()).fileName(), QString("vx_asr_sample.wav"));
        QCOMPARE(QFileInfo(*c.sampleFile()).permissions() & (QFile::ReadOther | QFile::ReadGroup),
                 QFile::Permissions());

        bool done = false;
        startDetachedRun(c.testAllSequential(), done);
        QTRY_VERIFY_WITH_TIMEOUT(done, 120000);
        const auto sphinx = c.results().value("appleSpeech");
        QVERIFY(sphinx.ok && sphinx.text);
        QVERIFY2(testsupport::wordEdits(testsupport::wordsOf(*sphinx.text), testsupport::wordsOf(sentence)) <= 1,
                 qPrintable(*sphinx.text));
        QVERIFY(sphinx.ramMB.value_or(0) > 0);
        QVERIFY(!c.results().value("whisperTurbo").ok);
        QVERIFY(!c.results().contains("whisperKit"));
    }

private:
    static void startDetachedRun(QCoro::Task<void> task, bool &done)
    {
        [](QCoro::Task<void> t, bool *d) -> QCoro::Task<> {
            co_await t;
            *d = true;
        }(std::move(task), &done);
    }
};

VANTORIX_TEST(VoiceOptimizationControllerTest)
#include "tst_VoiceOptimizationController.moc"
