// The call capture on a real sound server (the private PulseAudio of
// scripts/with-desktop --mic): a process named "zoom" plays the remote
// voice, the microphone hears the local one, and the recording holds each in
// its own channel.

#include "support/DesktopNeeds.h"
#include "support/TestRunner.h"
#include "support/VerboseLogging.h"

#include "calls/CallAudioCapture.h"
#include "calls/CaptureLanes.h"

#include "platform/Clock.h"
#include "platform/audio/linux/AdtsAacWriter.h"
#include "platform/audio/linux/PulseCallAudio.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>

#include <cmath>

namespace {

const testsupport::DesktopNeeds kPulseNeeds{.tools = {"pactl", "paplay", "flite", "sox"},
                                            .runBy = "CTest under scripts/with-desktop --mic"};

bool run(const QString &program, const QStringList &args, QString *out = nullptr)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return false;
    if (out)
        *out = QString::fromUtf8(p.readAllStandardOutput());
    return true;
}

double segmentDb(const std::vector<float> &s, double from, double to)
{
    double sum = 0;
    size_t n = 0;
    for (size_t i = size_t(from * 16000); i < size_t(to * 16000) && i < s.size(); ++i, ++n)
        sum += double(s[i]) * s[i];
    return 10 * std::log10(sum / double(std::max<size_t>(n, 1)) + 1e-12);
}

} // namespace

class CallCaptureOnPulse : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The meeting detector asks for the processes every few seconds: over the
    // kept connection nothing is asked again until the server announces a
    // change, and a stream that starts is seen at the next question.
    void processesFollowTheServersStreamEvents()
    {
        VANTORIX_SKIP_UNLESS(kPulseNeeds);
        PulseCallAudio audio(QStringLiteral("Vantorix test"));
        if (!audio.connected())
            QSKIP("no sound server; CTest runs this under scripts/with-desktop --mic");
        const QList<CallAudio::Process> before = audio.processes();
        QTRY_VERIFY2_WITH_TIMEOUT(audio.knownProcesses().has_value(),
                                  "the answer was never known without asking the server again", 5000);
        QCOMPARE(*audio.knownProcesses(), before);
        // While followed, the answer holds until the server announces a
        // change, and the change listener hears of it.
        QCOMPARE(audio.answerHoldsForMs(), std::optional<qint64>());
        std::atomic<int> announced{0};
        audio.setChangeListener([&announced] { ++announced; });
        QTemporaryDir dir;
        const QString wav = dir.filePath("tone.wav");
        QVERIFY(run("sox", {"-n", "-r", "48000", "-c", "1", wav, "synth", "6", "sine", "440"}));
        QProcess player;
        player.start("paplay", {"-d", "spk", wav});
        QVERIFY(player.waitForStarted());
        QTRY_VERIFY2_WITH_TIMEOUT(([&] {
                                      const auto known = audio.knownProcesses();
                                      const QList<CallAudio::Process> now = known ? *known : audio.processes();
                                      for (const auto &p : now)
                                          if (p.pid == player.processId() && p.runningOutput)
                                              return true;
                                      return false;
                                  }()),
                                  "the player's stream never showed among the processes", 5000);
        QCOMPARE(audio.connectionTries(), 1);
        QVERIFY2(announced > 0, "the player's stream was never announced to the change listener");
        player.kill();
        player.waitForFinished();
        QTRY_VERIFY2_WITH_TIMEOUT(([&] {
                                      const auto known = audio.knownProcesses();
                                      const QList<CallAudio::Process> now = known ? *known : audio.processes();
                                      for (const auto &p : now)
                                          if (p.pid == player.processId())
                                              return false;
                                      return true;
                                  }()),
                                  "the ended player stayed among the processes", 5000);
    }

    // Without a sound server the polled question makes no new connection
    // (a context, the client configuration, shared memory) at every tick: the
    // failure is remembered and the answer meanwhile is "nobody".
    void noServerIsRememberedBetweenQuestions()
    {
        const QByteArray kept = qgetenv("PULSE_SERVER");
        QTemporaryDir dir;
        qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(dir.filePath("no-server")));
        PulseCallAudio audio(QStringLiteral("Vantorix test"));
        QVERIFY(audio.processes().isEmpty());
        QCOMPARE(audio.connectionTries(), 1);
        for (int i = 0; i < 5; ++i)
            QVERIFY(audio.processes().isEmpty());
        QCOMPARE(audio.connectionTries(), 1);
        const auto known = audio.knownProcesses();
        QVERIFY2(known.has_value(), "no server a moment ago should be known without asking");
        QVERIFY(known->isEmpty());
        // It holds until the next try, at most the first pause away.
        const std::optional<qint64> holds = audio.answerHoldsForMs();
        QVERIFY2(holds && *holds > 0 && *holds <= 30000, "the pause before the next try is not known");
        // A recording the user starts still tries at once.
        QVERIFY(!audio.connected());
        QCOMPARE(audio.connectionTries(), 2);
        if (kept.isNull())
            qunsetenv("PULSE_SERVER");
        else
            qputenv("PULSE_SERVER", kept);
    }

    // The platform layer alone: a tap of one playing stream hears it.
    void tapHearsOnePlayingStream()
    {
        VANTORIX_SKIP_UNLESS(kPulseNeeds);
        PulseCallAudio audio(QStringLiteral("Vantorix test"));
        if (!audio.connected())
            QSKIP("no sound server; CTest runs this under scripts/with-desktop --mic");
        QTemporaryDir dir;
        const QString wav = dir.filePath("voice.wav");
        QVERIFY(
            run("flite", {"-t", "a voice that plays for a little while on the speaker", "-o", dir.filePath("v.wav")}));
        QVERIFY(run("sox", {dir.filePath("v.wav"), "-r", "48000", wav, "trim", "0", "3", "pad", "0", "3"}));
        QProcess player;
        player.start("paplay", {"-d", "spk", wav});
        QVERIFY(player.waitForStarted());
        QList<quint32> streams;
        QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                     for (const auto &p : audio.processes())
                                         if (p.pid == player.processId() && p.runningOutput)
                                             streams = p.streams;
                                     return !streams.isEmpty();
                                 }()),
                                 5000);
        std::atomic<float> peak{0};
        std::atomic<int> samples{0};
        auto mic = audio.openMicrophone(
            *audio.defaultInput(), [](std::function<void()> f) { f(); }, [](const float *, int) {});
        QCOMPARE(mic.status, 0);
        auto opened = audio.openTap(
            streams, {}, false, [](std::function<void()> f) { f(); },
            [&](const float *s, int n) {
                float p = peak;
                for (int i = 0; i < n; ++i)
                    p = std::max(p, std::fabs(s[i]));
                peak = p;
                samples += n;
            });
        QCOMPARE(opened.status, 0);
        QVERIFY(opened.input);
        QTRY_VERIFY_WITH_TIMEOUT(samples > 24000, 5000);
        qInfo("tap: %d samples, peak %.3f", int(samples), double(peak));
        QVERIFY(peak > 0.05);
        opened.input.reset();
        player.waitForFinished(10000);
    }

    void eachSideLandsInItsOwnChannel()
    {
        VANTORIX_SKIP_UNLESS(kPulseNeeds);
        PulseCallAudio audio(QStringLiteral("Vantorix test"));
        if (!audio.connected())
            QSKIP("no sound server; CTest runs this under scripts/with-desktop --mic");
        QTemporaryDir dir;
        // The microphone hears a sink of its own, so the call's sound does not reach it.
        QString module;
        QVERIFY(run("pactl", {"load-module", "module-null-sink", "sink_name=localvoice", "rate=48000"}, &module));
        QVERIFY(run("pactl", {"set-default-source", "localvoice.monitor"}));
        auto unload = qScopeGuard([&] {
            run("pactl", {"unload-module", module.trimmed()});
            run("pactl", {"set-default-source", "vmic"});
        });
        // The remote voice for 3 s, then quiet; the local voice after it.
        const QString remote = dir.filePath("remote.wav"), local = dir.filePath("local.wav");
        QVERIFY(run("flite", {"-t", "this is the remote voice talking on the call now", "-o", dir.filePath("r.wav")}));
        QVERIFY(run("flite", {"-t", "and this is the local voice answering it here", "-o", dir.filePath("l.wav")}));
        QVERIFY(run("sox", {dir.filePath("r.wav"), "-r", "48000", remote, "trim", "0", "3", "pad", "0", "3"}));
        QVERIFY(run("sox", {dir.filePath("l.wav"), "-r", "48000", local, "trim", "0", "3", "pad", "3", "0"}));
        const QString zoom = dir.filePath("zoom");
        QVERIFY(QFile::copy(QStandardPaths::findExecutable("paplay"), zoom));
        QFile::setPermissions(zoom, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        QProcess call, mine;
        // A copy of the player answers to its own name only: tell it to play a WAV file.
        call.start(zoom, {"--playback", "--file-format=wav", "-d", "spk", remote});
        mine.start("paplay", {"-d", "localvoice", local});
        QVERIFY(call.waitForStarted() && mine.waitForStarted());
        // The call's process plays through the sound server.
        QList<CallAudio::Process> processes;
        QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                     processes = audio.processes();
                                     for (const auto &p : processes)
                                         if (p.pid == call.processId() && p.runningOutput)
                                             return true;
                                     return false;
                                 }()),
                                 5000);

        testsupport::VerboseLogging verbose; // the capture's lines in the test's output
        SystemClock clock;
        ThreadLanes lanes;
        CallAudioCapture::Parts parts;
        parts.audio = &audio;
        parts.clock = &clock;
        parts.lanes = &lanes;
        parts.toMain = [](std::function<void()> f) {
            QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(f), Qt::QueuedConnection);
        };
        parts.ownPid = QCoreApplication::applicationPid();
        parts.parent = [](qint64 pid) { return audioprocesses::procParent(pid); };
        const QString file = dir.filePath("call.aac");
        QList<CallAudioCapture::Status> statuses;
        auto capture = CallAudioCapture::make(parts, audioprocesses::Target{call.processId(), "us.zoom.xos"}, file,
                                              [&](const CallAudioCapture::Status &s) { statuses << s; });
        QVERIFY(capture->start(nullptr));
        QVERIFY(call.waitForFinished(15000) && mine.waitForFinished(15000));
        QTRY_VERIFY(!statuses.isEmpty());
        QVERIFY(statuses.last().callHeard);
        double seconds = -1;
        capture->stop([&](double s) { seconds = s; });
        QTRY_VERIFY(seconds >= 0);
        QVERIFY2(seconds >= 5, qPrintable(QString::number(seconds)));

        const DecodedAac decoded = decodeAdtsAacFile(file);
        QCOMPARE(decoded.channels, 2);
        // Remote first (channel 2), then local (channel 1); margins for the start of the capture.
        const double remoteGap = segmentDb(decoded.right, 0.5, 2.5) - segmentDb(decoded.left, 0.5, 2.5);
        const double localGap = segmentDb(decoded.left, 3.8, 5.5) - segmentDb(decoded.right, 3.8, 5.5);
        qInfo("remote segment: channel 2 louder by %.1f dB; local: channel 1 louder by %.1f dB", remoteGap, localGap);
        QVERIFY(remoteGap >= 20);
        QVERIFY(localGap >= 20);
    }
};

VANTORIX_TEST(CallCaptureOnPulse)
#include "tst_CallCaptureOnPulse.moc"
