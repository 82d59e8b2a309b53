#pragma once
// Turns an RMS value into a 0..1 level on a decibel scale whose floor and
// ceiling follow the input, with a noise gate, a square-root curve and
// attack/release smoothing. A plain value: no allocation, no lock.

struct AdaptiveLevelMeter {
    float gateDb = 6;
    float minGateDb = 4;
    float minRangeDb = 9;
    float floorRiseSeconds = 4;
    float ceilingFallSeconds = 2.5f;
    float silenceDb = -80;
    float attackSeconds = 0.04f;
    float releaseSeconds = 0.22f;
    float floor = -80;
    float ceiling = -80;
    bool primed = false;
    float smoothed = 0;

    // rms: linear, full scale 1.0; seconds: the audio it covers.
    float update(float rms, double seconds);
    void reset();
};
