#pragma once
// How loud the speech in microphone audio is after noise suppression, and how
// likely the audio is speech.
//
// Buffers in any format are converted to 48 kHz mono and cut into 10 ms frames.
// Each frame is denoised for its loudness; the same raw frame, decimated to
// 16 kHz, goes to the voice-activity detector, whose probability is smoothed by
// a gate that opens at once and closes over 0.15 s.
//
// Not thread-safe: one thread feeds it during a take; reset() runs before.

#include "Voxgauge/Decimator3.h"
#include "Voxgauge/SpeechBackends.h"
#include "Voxgauge/SpeechGate.h"

#include <memory>
#include <optional>
#include <vector>

class MonoResampler;

class SpeechDetector {
public:
    struct Reading {
        float cleanRMS = 0; // RMS of the denoised frames of this call, full scale 1.0
        float speech = 0; // highest gate value reached in this call
        float seconds = 0; // 0.01 x frames processed
        friend bool operator==(const Reading &, const Reading &) = default;
    };

    // Null when the denoiser or the voice detector cannot be set up.
    static std::unique_ptr<SpeechDetector> create(float low, float high, SpeechBackends backends);
    ~SpeechDetector();

    // Back to the initial state before a take. Returns false when an engine
    // could not be set up again; the detector is then unusable (process()
    // gives nothing) until a later reset succeeds.
    bool reset();
    bool isUsable() const { return m_vad != nullptr && m_denoiserReady; }

    // One buffer of interleaved float samples. Nothing when no complete 10 ms
    // frame was processed or the format cannot be converted.
    std::optional<Reading> process(const float *interleaved, int frames, double sampleRate, int channels);

    const SpeechGate &gate() const { return m_gate; }

private:
    SpeechDetector(SpeechBackends backends, std::unique_ptr<Denoiser> denoiser,
                   std::unique_ptr<VoiceActivityDetector> vad, float low, float high);

    static constexpr int kHop = VoiceActivityDetector::kHopSize;
    static constexpr float kThreshold = 0.5f;
    static constexpr int kFrame = Denoiser::kFrameSize;

    SpeechBackends m_backends;
    std::unique_ptr<Denoiser> m_denoiser;
    bool m_denoiserReady = true;
    std::unique_ptr<VoiceActivityDetector> m_vad;
    SpeechGate m_gate;
    Decimator3 m_decimator;
    std::unique_ptr<MonoResampler> m_converter;
    std::vector<float> m_pending;
    std::vector<float> m_scaled;
    std::vector<float> m_cleaned;
    std::vector<int16_t> m_decimated;
};
