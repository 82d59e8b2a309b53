#pragma once
// Reading speeds: 0.5 to 2.0 in quarter steps, 1.0 normal.

#include <QString>

namespace readerspeed {

inline constexpr double kSlowest = 0.5;
inline constexpr double kFastest = 2.0;
inline constexpr double kStep = 0.25;

double clamped(double speed);
// The next quarter step in that direction, held at the ends.
double stepped(double speed, bool up);
// The same, wrapping from one end to the other.
double cycled(double speed, bool up);
// "1.25×", "2×".
QString label(double speed);

} // namespace readerspeed
