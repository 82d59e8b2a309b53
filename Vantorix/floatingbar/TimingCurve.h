#pragma once
// The timing curves of the take surfaces' animations: the share of the way
// an animated value has covered at a share of its time (or, for a spring, at
// a time), 0 at the start and 1 at rest.

namespace timingcurve {

// Ease-in-out: the cubic Bézier through (0.42, 0) and (0.58, 1).
double easeInOut(double x);
// Ease-out: the cubic Bézier through (0, 0) and (0.58, 1).
double easeOut(double x);
// A spring released from 0 towards 1 after `seconds`, with the response (its
// undamped period) and damping fraction given; may pass 1 on the way.
double spring(double seconds, double response, double dampingFraction);

} // namespace timingcurve
