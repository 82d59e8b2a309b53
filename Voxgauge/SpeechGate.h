#pragma once
// Smooths a speech probability: opens at once, closes with a time constant.

class SpeechGate {
public:
    SpeechGate(float low = 0.5f, float high = 0.85f, float releaseSeconds = 0.15f)
        : low(low), high(high), releaseSeconds(releaseSeconds)
    {}

    // Returns the new gate value, 0 to 1.
    float update(float probability, float seconds);

    float low;
    float high;
    float releaseSeconds;
    float value = 0;
};
