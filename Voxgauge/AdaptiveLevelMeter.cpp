#include "Voxgauge/AdaptiveLevelMeter.h"

#include <algorithm>
#include <cmath>

float AdaptiveLevelMeter::update(float rms, double seconds)
{
    const float db = 20.0f * std::log10(std::max(rms, 0.000001f));
    const float x = std::max(db, silenceDb);
    const float dt = float(std::max(seconds, 0.001));
    if (!primed) {
        primed = true;
        floor = ceiling = x;
    } else {
        if (floor > x)
            floor = x;
        else
            floor += (1 - std::exp(-dt / floorRiseSeconds)) * (x - floor);
        if (x > ceiling)
            ceiling = x;
        else
            ceiling += (1 - std::exp(-dt / ceilingFallSeconds)) * (x - ceiling);
        if (ceiling < floor)
            ceiling = floor;
    }
    const float gate = std::max(minGateDb, std::min(gateDb, 0.35f * (ceiling - floor)));
    const float gateLevel = floor + gate;
    float v = (x - gateLevel) / std::max(minRangeDb, ceiling - gateLevel);
    v = v <= 0 ? 0 : std::sqrt(std::min(1.0f, v));
    const float tau = v > smoothed ? attackSeconds : releaseSeconds;
    smoothed += (1 - std::exp(-dt / tau)) * (v - smoothed);
    return smoothed;
}

void AdaptiveLevelMeter::reset()
{
    floor = ceiling = silenceDb;
    primed = false;
    smoothed = 0;
}
