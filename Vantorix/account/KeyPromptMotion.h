#pragma once
// The motion of the try step's keycaps: all keys go down together, stay down,
// come up and rest, with a ring around each, once every two seconds; while a
// take records they stay down and glow. Pure functions of the time.

#include <QDateTime>
#include <optional>

namespace keyprompt {

inline constexpr double kTravel = 7;
inline constexpr double kCornerRadius = 18;
inline constexpr double kMinimumKeySide = 92;

double smoothstep(double s);
// The press depth (0 up … 1 down) for a phase in 0 … 2.
double pressCurve(double phase);
// Seconds since 1 January 2001 (UTC), modulo 2.
double phaseAt(const QDateTime &at);

struct Frame {
    double press = 0;
    std::optional<double> ripple;
    bool glowing = false;
};
Frame frameAt(double phase, bool isHeld, bool reduceMotion);

// One key's drawing values for a press depth and ring phase.
struct KeyLook {
    double faceOffset; // the face, base and ring move down by this
    double baseOffset; // the base under the face, relative to it
    double shadowOpacity;
    double shadowRadius;
    double shadowOffset;
    double ringOpacity; // 0 without a ring
    double ringScale;
};
KeyLook lookFor(double press, std::optional<double> ripple);
// The key's width for a label of this text width (28-point type, 26 points each side).
double keyWidth(double labelWidth);
// How far past a key's face of this side (its width or height) anything of
// it is drawn at most: the ring, which grows to 1.4 times the face with a
// 2-point line, or the glow of a held key, 15 points round it.
double reachBeyond(double side);

} // namespace keyprompt
