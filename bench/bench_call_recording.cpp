// An hour of a call, both sides at 48 kHz fed as fast as the machine goes:
// resampled to 16 kHz, mixed and encoded by the call capture's own code (on
// its inline lanes, time by hand), against the AAC encoder alone on the same
// hour already at 16 kHz, in the same run. Goal: CPU time at most 1.3 times
// the encoder alone; the resident size stays flat over the hour.
//
// Run: build/bench/bench_call_recording [minutes]

#include "calls/CallAudioCapture.h"
#include "calls/CaptureLanes.h"

#include "platform/Clock.h"
#include "platform/audio/linux/AdtsAacWriter.h"
#include "platform/audio/memory/MemoryCallAudio.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>

namespace {

double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

long residentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

// 20 ms of a voice-like signal at `rate`.
std::vector<float> block(int rate, long index, double hz)
{
    const int n = rate / 50;
    std::vector<float> out(size_t(n), 0.0f);
    for (int i = 0; i < n; ++i) {
        const double t = double(index * n + i) / rate;
        out[size_t(i)] = float(0.3 * std::sin(2 * M_PI * hz * t) * (0.6 + 0.4 * std::sin(2 * M_PI * 3 * t)));
    }
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int minutes = argc > 1 ? std::atoi(argv[1]) : 60;
    const long blocks = long(minutes) * 60 * 50;
    QTemporaryDir dir;

    // The encoder alone on the hour at 16 kHz.
    double encoderAlone = 0;
    {
        QString error;
        auto writer = AdtsAacWriter::create(dir.filePath("alone.aac"), 16000, &error);
        for (long b = 0; b < blocks; b += 10) {
            std::vector<float> left, right;
            for (long k = b; k < b + 10; ++k) {
                const auto l = block(16000, k, 220), r = block(16000, k, 330);
                left.insert(left.end(), l.begin(), l.end());
                right.insert(right.end(), r.begin(), r.end());
            }
            const double start = cpuSeconds();
            writer->write(left.data(), right.data(), int(left.size()), &error);
            encoderAlone += cpuSeconds() - start;
        }
        const double start = cpuSeconds();
        writer->close();
        encoderAlone += cpuSeconds() - start;
    }

    // The capture's whole path.
    MemoryCallAudio audio;
    audio.setDefaultInput(CallAudio::Device{QStringLiteral("mic"), 48000});
    audio.setProcesses({CallAudio::Process{700, QStringLiteral("zoom"), true, true, {1}}});
    ManualClock clock;
    InlineLanes lanes;
    CallAudioCapture::Parts parts;
    parts.audio = &audio;
    parts.clock = &clock;
    parts.lanes = &lanes;
    parts.toMain = [](std::function<void()> f) { f(); };
    parts.ownPid = 1;
    auto capture = CallAudioCapture::make(parts, audioprocesses::Target{700, QStringLiteral("us.zoom.xos")},
                                          dir.filePath("call.aac"), [](const CallAudioCapture::Status &) {});
    long firstKiB = 0, lastKiB = 0;
    double whole = 0;
    QString error;
    double start = cpuSeconds();
    capture->start(&error);
    whole += cpuSeconds() - start;
    for (long b = 0; b < blocks; b += 10) {
        std::vector<std::vector<float>> mic, call;
        for (long k = b; k < b + 10; ++k) {
            mic.push_back(block(48000, k, 220));
            call.push_back(block(48000, k, 330));
        }
        start = cpuSeconds();
        for (int k = 0; k < 10; ++k) {
            audio.pushMicrophone(mic[size_t(k)]);
            audio.pushCall(call[size_t(k)]);
        }
        clock.advance(200);
        lanes.tickWriter();
        whole += cpuSeconds() - start;
        if (b == 50L * 60 * 1)
            firstKiB = residentKiB();
    }
    start = cpuSeconds();
    const double seconds = capture->finish();
    whole += cpuSeconds() - start;
    lastKiB = residentKiB();

    std::printf("%d min: encoder alone %.2f s CPU, whole path %.2f s CPU: %.2fx (goal <= 1.3x); "
                "recorded %.0f s; resident after 1 min %ld KiB, at the end %ld KiB\n",
                minutes, encoderAlone, whole, whole / encoderAlone, seconds, firstKiB, lastKiB);
    return 0;
}
