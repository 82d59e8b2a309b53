#pragma once
// The status icon's artwork and its badge: pure painting, no windows.

#include <QImage>

namespace statusiconart {

// The status icon at the given size in pixels.
QImage statusBarIcon(int size = 22);
// The base image with the red dot (in a white ring) at its top-right corner;
// the dot's diameter is the larger of 0.45 times the height and 7.
QImage badged(const QImage &base);

} // namespace statusiconart
