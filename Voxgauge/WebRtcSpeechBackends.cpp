// Both roles over webrtc-audio-processing 0.3: its noise suppressor cleans the
// 48 kHz frames, and a second instance at 16 kHz gives the noise suppressor's
// speech probability as the voice-activity probability.
#include "SpeechBackends.h"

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
        m_frame.UpdateFrame(0, m_timestamp, m_pcm, kFrameSize, 48000,
                            webrtc::AudioFrame::kNormalSpeech, webrtc::AudioFrame::kVadUnknown, 1);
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

class WebRtcVoiceActivityDetector final : public VoiceActivityDetector {
public:
    WebRtcVoiceActivityDetector(std::unique_ptr<webrtc::AudioProcessing> apm, int hop, float threshold)
        : m_apm(std::move(apm)), m_hop(hop), m_threshold(threshold) {}

    int process(const int16_t *samples, int count, float *probability, int *flag) override
    {
        if (count != m_hop || !samples)
            return -1;
        m_frame.UpdateFrame(0, m_timestamp, samples, size_t(count), 16000,
                            webrtc::AudioFrame::kNormalSpeech, webrtc::AudioFrame::kVadUnknown, 1);
        m_timestamp += uint32_t(count);
        if (m_apm->ProcessStream(&m_frame) != 0)
            return -1;
        const float p = std::clamp(m_apm->noise_suppression()->speech_probability(), 0.0f, 1.0f);
        if (probability)
            *probability = p;
        if (flag)
            *flag = p > m_threshold ? 1 : 0;
        return 0;
    }

private:
    std::unique_ptr<webrtc::AudioProcessing> m_apm;
    webrtc::AudioFrame m_frame;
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
