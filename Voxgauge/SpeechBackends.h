#pragma once
// The two engines the speech detector stands on, named for their role.

#include <cstdint>
#include <functional>
#include <memory>

// Noise suppression on 10 ms frames of 48 kHz mono audio, the samples scaled to
// the 16-bit range (full scale 32768).
class Denoiser {
public:
    static constexpr int kFrameSize = 480;
    virtual ~Denoiser() = default;
    // Back to the state of a fresh denoiser; false when that failed.
    virtual bool reinitialize() = 0;
    // in and out hold kFrameSize samples; they may be the same array.
    virtual void process(const float *in, float *out) = 0;
};

// Speech probability of 16 kHz audio fed in hops of 160 samples.
class VoiceActivityDetector {
public:
    static constexpr int kHopSize = 160;
    virtual ~VoiceActivityDetector() = default;
    // Returns 0 on success; probability in 0..1, flag 1 when above the threshold.
    virtual int process(const int16_t *samples, int count, float *probability, int *flag) = 0;
};

struct SpeechBackends {
    // Each returns null when the engine cannot be set up.
    std::function<std::unique_ptr<Denoiser>()> makeDenoiser;
    std::function<std::unique_ptr<VoiceActivityDetector>(int hopSize, float threshold)> makeVoiceDetector;

    // The engines of webrtc-audio-processing, in the target voxgauge_webrtc
    // (the program reaches them through the module audio/SpeechEngineModule opens).
    static SpeechBackends webrtc();
};
