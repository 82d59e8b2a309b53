#include "Voxgauge/SpeechDetector.h"

#include "Voxgauge/MonoResampler.h"

#include <cstddef>
#include <algorithm>
#include <cmath>

std::unique_ptr<SpeechDetector> SpeechDetector::create(float low, float high, SpeechBackends backends)
{
    if (!backends.makeDenoiser || !backends.makeVoiceDetector)
        return nullptr;
    auto denoiser = backends.makeDenoiser();
    if (!denoiser)
        return nullptr;
    auto vad = backends.makeVoiceDetector(kHop, kThreshold);
    if (!vad)
        return nullptr;
    return std::unique_ptr<SpeechDetector>(
        new SpeechDetector(std::move(backends), std::move(denoiser), std::move(vad), low, high));
}

SpeechDetector::SpeechDetector(SpeechBackends backends, std::unique_ptr<Denoiser> denoiser,
                               std::unique_ptr<VoiceActivityDetector> vad, float low, float high)
    : m_backends(std::move(backends)), m_denoiser(std::move(denoiser)), m_vad(std::move(vad)), m_gate(low, high, 0.15f),
      m_decimator(63), m_scaled(kFrame, 0.0f), m_cleaned(kFrame, 0.0f)
{
    m_pending.reserve(8192);
}

SpeechDetector::~SpeechDetector() = default;

bool SpeechDetector::reset()
{
    m_denoiserReady = m_denoiser->reinitialize();
    m_vad.reset();
    m_vad = m_backends.makeVoiceDetector(kHop, kThreshold);
    m_gate.value = 0;
    m_decimator = Decimator3(63);
    m_converter.reset();
    m_pending.clear();
    return isUsable();
}

std::optional<SpeechDetector::Reading> SpeechDetector::process(const float *interleaved, int frames, double sampleRate,
                                                               int channels)
{
    if (!isUsable() || frames <= 0 || sampleRate <= 0 || channels <= 0 || !interleaved)
        return std::nullopt;
    if (channels == 1 && std::lround(sampleRate) == 48000) {
        m_pending.insert(m_pending.end(), interleaved, interleaved + frames);
    } else {
        if (!m_converter || m_converter->inRate() != sampleRate || m_converter->inChannels() != channels)
            m_converter = std::make_unique<MonoResampler>(sampleRate, channels, 48000.0);
        if (!m_converter->isValid()) {
            m_converter.reset();
            return std::nullopt;
        }
        if (!m_converter->process(interleaved, frames, m_pending))
            return std::nullopt;
    }

    const size_t frameCount = m_pending.size() / kFrame;
    double energy = 0;
    float speech = 0;
    for (size_t k = 0; k < frameCount; ++k) {
        const float *raw = m_pending.data() + k * kFrame;
        for (int j = 0; j < kFrame; ++j)
            m_scaled[size_t(j)] = raw[j] * 32768.0f;
        m_denoiser->process(m_scaled.data(), m_cleaned.data());
        for (int j = 0; j < kFrame; ++j) {
            const double c = m_cleaned[size_t(j)] / 32768.0;
            energy += c * c;
        }
        m_decimator.process(raw, kFrame, m_decimated);
        float probability = 0;
        int flag = 0;
        if (m_vad->process(m_decimated.data(), int(m_decimated.size()), &probability, &flag) != 0)
            probability = 0;
        speech = std::max(speech, m_gate.update(probability, 0.01f));
    }
    m_pending.erase(m_pending.begin(), m_pending.begin() + std::ptrdiff_t(frameCount * kFrame));
    if (frameCount == 0)
        return std::nullopt;
    Reading r;
    r.cleanRMS = float(std::sqrt(energy / double(frameCount * kFrame)));
    r.speech = speech;
    r.seconds = float(frameCount) * 0.01f;
    return r;
}
