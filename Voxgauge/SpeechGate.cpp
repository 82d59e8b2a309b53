#include "Voxgauge/SpeechGate.h"

#include <algorithm>
#include <cmath>

float SpeechGate::update(float probability, float seconds)
{
    const float span = high - low;
    float t = span != 0 ? (probability - low) / span : (probability >= high ? 1.0f : 0.0f);
    t = std::clamp(t, 0.0f, 1.0f);
    const float target = t * t * (3 - 2 * t);
    if (value <= target)
        value = target;
    else
        value += (1 - std::exp(-seconds / releaseSeconds)) * (target - value);
    return value;
}
