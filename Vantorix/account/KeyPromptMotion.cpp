#include "account/KeyPromptMotion.h"

#include <algorithm>
#include <cmath>

namespace keyprompt {

double smoothstep(double s)
{
    s = std::clamp(s, 0.0, 1.0);
    return s * s * (3 - 2 * s);
}

double pressCurve(double p)
{
    if (p < 0.15)
        return smoothstep(p / 0.15);
    if (p < 0.8)
        return 1;
    if (p < 1)
        return 1 - smoothstep((p - 0.8) / 0.2);
    return 0;
}

double phaseAt(const QDateTime &at)
{
    static const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    const double t = double(reference.msecsTo(at)) / 1000.0;
    double p = std::fmod(t, 2.0);
    if (p < 0)
        p += 2.0;
    return p;
}

Frame frameAt(double phase, bool isHeld, bool reduceMotion)
{
    Frame f;
    f.glowing = isHeld;
    if (isHeld || reduceMotion) {
        f.press = isHeld ? 1 : 0;
        return f;
    }
    f.press = pressCurve(phase);
    if (phase < 1)
        f.ripple = phase;
    return f;
}

KeyLook lookFor(double press, std::optional<double> ripple)
{
    KeyLook k;
    k.faceOffset = press * kTravel;
    k.baseOffset = (1 - press) * kTravel;
    k.shadowOpacity = 0.22 - 0.10 * press;
    k.shadowRadius = 14 - 6 * press;
    k.shadowOffset = 10 - 5 * press;
    k.ringOpacity = ripple ? (1 - *ripple) * 0.7 : 0;
    k.ringScale = ripple ? 1 + 0.4 * *ripple : 1;
    return k;
}

double reachBeyond(double side)
{
    constexpr double kLargestRingScale = 1.4;
    constexpr double kRingLine = 2;
    constexpr double kGlowReach = 15;
    return std::max(side * (kLargestRingScale - 1) / 2 + kRingLine / 2, kGlowReach);
}

double keyWidth(double labelWidth)
{
    return std::max(kMinimumKeySide, labelWidth + 52);
}

} // namespace keyprompt
