#include "Lectorine/engine/ReaderSpeed.h"

#include <QByteArray>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace readerspeed {

double clamped(double speed)
{
    return std::min(kFastest, std::max(kSlowest, speed));
}

double stepped(double speed, bool up)
{
    const double n = up ? std::floor(4 * speed + 0.001) + 1 : std::ceil(4 * speed - 0.001) - 1;
    return clamped(n * kStep);
}

double cycled(double speed, bool up)
{
    const double next = stepped(speed, up);
    if (std::abs(next - speed) < 0.001)
        return up ? kSlowest : kFastest;
    return next;
}

QString label(double speed)
{
    const double rounded = std::round(speed * 100) / 100; // halves away from zero
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", rounded);
    return QString::fromLatin1(buffer) + QChar(0x00D7);
}

} // namespace readerspeed
