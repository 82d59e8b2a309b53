#pragma once
// Rectangles of the reader: the accessibility space (origin top left of the
// primary screen, y downwards) and the screen space of the reader's panel
// placement (origin bottom left, y upwards), and the scroll that keeps a
// spoken word in view.

#include <QRectF>

#include <optional>

namespace screengeometry {

// The same rectangle in the other space, mirrored about the primary screen
// of the given height (0 without a screen). Flipping twice gives it back.
QRectF flipped(const QRectF &rect, double primaryScreenHeight);
// A rectangle of a plausible word's size: positive, under 1200 wide and
// under 200 high; larger boxes are lines or blocks.
bool isWordSized(const QRectF &rect);
// How far to scroll a view (accessibility space) so the word sits a quarter
// down it: none unless the word is below 78 % or above 4 % of the view, and
// none for a distance under 8.
std::optional<double> scrollDelta(const QRectF &word, const QRectF &view);

} // namespace screengeometry
