#include "floatingbar/TimingCurve.h"

#include <cmath>

namespace timingcurve {

namespace {
// A cubic Bézier timing curve from (0, 0) through (x1, y1) and (x2, y2) to
// (1, 1): x(u) rises with u, so u is found by bisection.
double bezier(double x, double x1, double y1, double x2, double y2)
{
    if (x <= 0)
        return 0;
    if (x >= 1)
        return 1;
    auto along = [](double u, double p1, double p2) {
        const double v = 1 - u;
        return 3 * v * v * u * p1 + 3 * v * u * u * p2 + u * u * u;
    };
    double lo = 0, hi = 1;
    for (int i = 0; i < 40; ++i) {
        const double u = (lo + hi) / 2;
        (along(u, x1, x2) < x ? lo : hi) = u;
    }
    return along((lo + hi) / 2, y1, y2);
}
} // namespace

double easeInOut(double x)
{
    return bezier(x, 0.42, 0, 0.58, 1);
}

double easeOut(double x)
{
    return bezier(x, 0, 0, 0.58, 1);
}

double spring(double seconds, double response, double dampingFraction)
{
    if (seconds <= 0)
        return 0;
    const double w0 = 2 * M_PI / response;
    const double zeta = dampingFraction;
    if (zeta >= 1)
        return 1 - std::exp(-w0 * seconds) * (1 + w0 * seconds);
    const double wd = w0 * std::sqrt(1 - zeta * zeta);
    return 1 - std::exp(-zeta * w0 * seconds) * (std::cos(wd * seconds) + zeta * w0 / wd * std::sin(wd * seconds));
}

} // namespace timingcurve
