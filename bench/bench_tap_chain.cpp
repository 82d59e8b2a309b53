// CPU time and memory of the whole input tap chain: conversion to the take
// file's format and the write, the raw meter, the speech-only level (denoiser,
// decimator, voice detector, gate) and the trailing-speech tracker, for 48 kHz
// mono input in 4096-frame buffers fed as fast as the chain takes them.
// The same audio then goes through the noise suppressor alone, and the chain's
// cost is reported as a ratio to it: absolute figures differ between machines,
// the ratio much less.
//
//   bench_tap_chain [minutes=30] [preset=compact_16k] [take file=/tmp/bench_take.wav]

#include "ProcessStatus.h"
#include "platform/Clock.h"
#include "audio/AudioQualityPresets.h"
#include "audio/InputTap.h"
#include "audio/RecordingTail.h"
#include "audio/SpeechOnlyLevel.h"
#include "audio/TakeFileWriter.h"

#include "platform/audio/memory/MemoryAudioInput.h"
#include "Voxgauge/SpeechBackends.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <sys/resource.h>

namespace {

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec / 1e6;
}

using bench::statusKb;

// Speech-like input: a voiced buzz (120 Hz with harmonics) in syllables of
// 200 ms, pauses, and a steady noise bed.
class Synth {
public:
    void fill(std::vector<float> &out)
    {
        for (float &s : out) {
            const double t = m_n++ / 48000.0;
            const double syllable = std::fmod(t, 0.5) < 0.2 ? 1.0 : 0.0;
            double v = 0;
            for (int h = 1; h <= 8; ++h)
                v += std::sin(2 * M_PI * 120 * h * t) / h;
            s = float(0.08 * syllable * v + 0.01 * m_noise(m_rng));
        }
    }

private:
    qint64 m_n = 0;
    std::mt19937 m_rng{7};
    std::normal_distribution<float> m_noise{0.0f, 1.0f};
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const double minutes = argc > 1 ? std::atof(argv[1]) : 30.0;
    const QString presetRaw = argc > 2 ? QString::fromLatin1(argv[2]) : QStringLiteral("compact_16k");
    const QString takePath = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("/tmp/bench_take.wav");
    UserDefaults defaults; // in memory
    SystemClock clock;

    const AudioFormat format{48000, 1};
    const auto preset = AudioQualityPreset::fromRawValue(presetRaw).value_or(AudioQualityPreset::Compact16k);
    MemoryAudioInput input;
    input.deviceList.append({QStringLiteral("mic"), QStringLiteral("mic"), true, false});
    input.formats.insert(QStringLiteral("mic"), format);
    input.defaultDeviceId = QStringLiteral("mic");

    RecordingTail tail;
    SpeechOnlyLevel level(defaults);
    InputTap tap(tail, level, clock);
    auto writer = std::shared_ptr<TakeFileWriter>(
        TakeFileWriter::open(takePath, audioquality::takeFileFormat(preset, format)));
    if (!writer) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(takePath));
        return 1;
    }
    tap.setTakeFile(writer);
    double uptime = 0;
    tap.setUptime([&] { return uptime; });
    float lastLevel = 0;
    QObject::connect(&tap, &InputTap::inputLevel, [&](float l) { lastLevel = l; });
    if (tap.install(input, std::nullopt) != InputTap::InstallResult::started || !level.isActive()) {
        std::fprintf(stderr, "the tap chain did not start (speech-only level active: %d)\n", level.isActive());
        return 1;
    }

    const qint64 totalFrames = qint64(minutes * 60 * 48000);
    AudioBuffer buffer;
    buffer.format = format;
    buffer.samples.resize(4096);
    Synth synth;
    // The synthesis is not part of the chain: time it apart and subtract it.
    double synthCpu = 0;
    const double cpu0 = cpuSeconds();
    long rssAfterMinute = -1;
    qint64 fed = 0;
    int buffers = 0;
    while (fed < totalFrames) {
        const double s0 = cpuSeconds();
        synth.fill(buffer.samples);
        synthCpu += cpuSeconds() - s0;
        uptime += 4096 / 48000.0;
        input.feed(buffer);
        fed += 4096;
        if (++buffers % 64 == 0)
            QCoreApplication::processEvents(); // the main thread takes the level updates
        if (rssAfterMinute < 0 && fed >= 60 * 48000)
            rssAfterMinute = statusKb("VmRSS:");
    }
    QCoreApplication::processEvents();
    const double cpu = cpuSeconds() - cpu0 - synthCpu;
    const double audioSeconds = double(fed) / 48000.0;
    writer->close();
    std::printf("preset %s, %.1f min of 48 kHz mono in %d buffers\n", qPrintable(presetRaw), audioSeconds / 60,
                buffers);
    std::printf("chain CPU: %.3f s for %.0f s of audio = %.3f%% of one core (%.1f us per buffer)\n", cpu, audioSeconds,
                100.0 * cpu / audioSeconds, 1e6 * cpu / buffers);
    std::printf("RSS after 1 min: %ld kB, at the end: %ld kB, peak: %ld kB\n", rssAfterMinute, statusKb("VmRSS:"),
                statusKb("VmHWM:"));
    std::printf("speech buffers %d of %d, last level %.2f, take file %lld frames\n", level.speechBuffers(),
                level.buffers(), lastLevel, static_cast<long long>(writer->framesWritten()));
    QFile::remove(takePath);

    // The noise suppressor alone on the same audio, in its 480-sample frames.
    std::unique_ptr<Denoiser> denoiser = SpeechBackends::webrtc().makeDenoiser();
    if (!denoiser) {
        std::fprintf(stderr, "the noise suppressor did not start\n");
        return 1;
    }
    Synth again;
    std::vector<float> frame(Denoiser::kFrameSize);
    std::vector<float> out(Denoiser::kFrameSize);
    int filled = 0;
    double suppressorCpu = 0;
    synthCpu = 0;
    const double d0 = cpuSeconds();
    for (qint64 done = 0; done < fed; done += 4096) {
        const double s0 = cpuSeconds();
        again.fill(buffer.samples);
        for (float &v : buffer.samples)
            v *= 32768.0f;
        synthCpu += cpuSeconds() - s0;
        for (const float v : buffer.samples) {
            frame[size_t(filled++)] = v;
            if (filled == Denoiser::kFrameSize) {
                denoiser->process(frame.data(), out.data());
                filled = 0;
            }
        }
    }
    suppressorCpu = cpuSeconds() - d0 - synthCpu;
    std::printf("noise suppressor alone: %.3f s = %.3f%% of one core\n", suppressorCpu,
                100.0 * suppressorCpu / audioSeconds);
    std::printf("chain / suppressor alone: %.2f\n", cpu / suppressorCpu);
    return 0;
}
