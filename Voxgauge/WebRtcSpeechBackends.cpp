// Both roles over webrtc-audio-processing 0.3: its noise suppressor cleans the
// 48 kHz frames, and a second instance at 16 kHz gives the noise suppressor's
// speech probability.
//
// That probability follows energy: for the first seconds after the room gets
// louder (a fan starting, a noise that swells) it reads as speech until the
// noise estimate catches up. Voiced speech is periodic and noise is not, so the
// voice-activity probability is the noise suppressor's probability times a
// voicing score: the normalised autocorrelation peak at pitch lags (80-500 Hz)
// of the differentiated last 30 ms, held over 150 ms for the consonants between
// voiced sounds. The difference filter removes DC and mains hum, which would
// read as periodic.
#include "Voxgauge/SpeechBackends.h"

#include <webrtc/modules/audio_processing/include/audio_processing.h>
#include <webrtc/modules/interface/module_common_types.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

std::unique_ptr<webrtc::AudioProcessing> makeNoiseSuppressor()
{
    std::unique_ptr<webrtc::AudioProcessing> apm(webrtc::AudioProcessing::Create());
    if (!apm)
        return nullptr;
    if (apm->noise_suppression()->set_level(webrtc::NoiseSuppression::kHigh) != 0
        || apm->noise_suppression()->Enable(true) != 0)
        return nullptr;
    return apm;
}

inline int16_t toInt16(float v)
{
    return int16_t(std::lround(std::clamp(v, -32768.0f, 32767.0f)));
}

class WebRtcDenoiser final : public Denoiser {
public:
    bool reinitialize() override
    {
        m_apm = makeNoiseSuppressor();
        m_timestamp = 0;
        return m_apm != nullptr;
    }

    void process(const float *in, float *out) override
    {
        for (int i = 0; i < kFrameSize; ++i)
            m_pcm[i] = toInt16(in[i]);
        m_frame.UpdateFrame(0, m_timestamp, m_pcm, kFrameSize, 48000, webrtc::AudioFrame::kNormalSpeech,
                            webrtc::AudioFrame::kVadUnknown, 1);
        m_timestamp += kFrameSize;
        if (!m_apm || m_apm->ProcessStream(&m_frame) != 0) {
            std::copy(in, in + kFrameSize, out);
            return;
        }
        for (int i = 0; i < kFrameSize; ++i)
            out[i] = float(m_frame.data_[i]);
    }

private:
    std::unique_ptr<webrtc::AudioProcessing> m_apm;
    webrtc::AudioFrame m_frame;
    int16_t m_pcm[kFrameSize] = {};
    uint32_t m_timestamp = 0;
};

// Sum of a[i] * b[i] in eight running sums, which the compiler turns into
// vector instructions (a single running sum must be added in order).
float dot(const float *a, const float *b, int n)
{
    float acc[8] = {};
    int i = 0;
    for (; i + 8 <= n; i += 8)
        for (int k = 0; k < 8; ++k)
            acc[k] += a[i + k] * b[i + k];
    float sum = ((acc[0] + acc[4]) + (acc[1] + acc[5])) + ((acc[2] + acc[6]) + (acc[3] + acc[7]));
    for (; i < n; ++i)
        sum += a[i] * b[i];
    return sum;
}

// Periodicity of the last 30 ms of 16 kHz audio.
class VoicingScore {
public:
    static constexpr int kWindow = 480;
    static constexpr int kMinLag = 32; // 500 Hz
    static constexpr int kMaxLag = 200; // 80 Hz
    static constexpr int kHoldHops = 15; // 150 ms

    float update(const int16_t *samples, int count)
    {
        // shift the window and append the pre-emphasised hop
        std::move(m_window + count, m_window + kWindow, m_window);
        float *dst = m_window + kWindow - count;
        for (int i = 0; i < count; ++i) {
            const float x = samples[i] / 32768.0f;
            dst[i] = x - m_last; // first difference: no DC, hum 27 dB down
            m_last = x;
        }
        float best = 0;
        const int n = kWindow - kMaxLag;
        double e0 = 0;
        for (int i = 0; i < n; ++i)
            e0 += double(m_window[i]) * m_window[i];
        if (e0 > 1e-7) { // below about -80 dBFS nothing counts as voiced
            double eLag = 0;
            for (int i = kMinLag; i < kMinLag + n; ++i)
                eLag += double(m_window[i]) * m_window[i];
            for (int lag = kMinLag; lag <= kMaxLag; ++lag) {
                const double c = dot(m_window, m_window + lag, n);
                // normalised by the larger energy, so that a window that
                // spans a quiet part and a loud one does not look periodic
                if (eLag > 1e-9)
                    best = std::max(best, float(c / std::max(e0, eLag)));
                // slide the lagged energy by one sample (the last lag has no next one)
                if (lag < kMaxLag)
                    eLag += double(m_window[lag + n]) * m_window[lag + n] - double(m_window[lag]) * m_window[lag];
            }
        }
        m_recent[m_next] = best;
        m_next = (m_next + 1) % kHoldHops;
        const float held = *std::max_element(m_recent, m_recent + kHoldHops);
        // 0 at a peak of 0.3 (noise), 1 from 0.6 (clearly voiced)
        const float t = std::clamp((held - 0.3f) / 0.3f, 0.0f, 1.0f);
        return t * t * (3 - 2 * t);
    }

private:
    float m_window[kWindow] = {};
    float m_last = 0;
    float m_recent[kHoldHops] = {};
    int m_next = 0;
};

class WebRtcVoiceActivityDetector final : public VoiceActivityDetector {
public:
    WebRtcVoiceActivityDetector(std::unique_ptr<webrtc::AudioProcessing> apm, int hop, float threshold)
        : m_apm(std::move(apm)), m_hop(hop), m_threshold(threshold)
    {}

    int process(const int16_t *samples, int count, float *probability, int *flag) override
    {
        if (count != m_hop || !samples)
            return -1;
        m_frame.UpdateFrame(0, m_timestamp, samples, size_t(count), 16000, webrtc::AudioFrame::kNormalSpeech,
                            webrtc::AudioFrame::kVadUnknown, 1);
        m_timestamp += uint32_t(count);
        if (m_apm->ProcessStream(&m_frame) != 0)
            return -1;
        const float voicing = m_voicing.update(samples, count);
        const float p = std::clamp(m_apm->noise_suppression()->speech_probability(), 0.0f, 1.0f) * voicing;
        if (probability)
            *probability = p;
        if (flag)
            *flag = p > m_threshold ? 1 : 0;
        return 0;
    }

private:
    std::unique_ptr<webrtc::AudioProcessing> m_apm;
    webrtc::AudioFrame m_frame;
    VoicingScore m_voicing;
    int m_hop;
    float m_threshold;
    uint32_t m_timestamp = 0;
};

} // namespace

SpeechBackends SpeechBackends::webrtc()
{
    SpeechBackends b;
    b.makeDenoiser = []() -> std::unique_ptr<Denoiser> {
        auto d = std::make_unique<WebRtcDenoiser>();
        if (!d->reinitialize())
            return nullptr;
        return d;
    };
    b.makeVoiceDetector = [](int hop, float threshold) -> std::unique_ptr<VoiceActivityDetector> {
        // 10 ms at 16 kHz is the only hop the engine takes.
        if (hop != VoiceActivityDetector::kHopSize)
            return nullptr;
        auto apm = makeNoiseSuppressor();
        if (!apm)
            return nullptr;
        return std::make_unique<WebRtcVoiceActivityDetector>(std::move(apm), hop, threshold);
    };
    return b;
}
