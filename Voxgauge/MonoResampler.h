#pragma once
// Mixes interleaved float audio down to mono and resamples it (speexdsp).
// Keeps its filter state between calls; made for one input format.

#include <vector>

struct SpeexResamplerState_;

class MonoResampler {
public:
    // quality: speexdsp's 0..10.
    MonoResampler(double inRate, int inChannels, double outRate, int quality = 4);
    ~MonoResampler();
    MonoResampler(const MonoResampler &) = delete;
    MonoResampler &operator=(const MonoResampler &) = delete;

    bool isValid() const { return m_valid; }
    double inRate() const { return m_inRate; }
    int inChannels() const { return m_inChannels; }

    // Appends the converted samples of `frames` interleaved input frames to out.
    // Returns false when the conversion failed (out unchanged).
    bool process(const float *interleaved, int frames, std::vector<float> &out);

private:
    double m_inRate;
    int m_inChannels;
    double m_outRate;
    bool m_valid = false;
    SpeexResamplerState_ *m_state = nullptr; // null when no rate change is needed
    std::vector<float> m_mono;
    std::vector<float> m_chunk;
};
