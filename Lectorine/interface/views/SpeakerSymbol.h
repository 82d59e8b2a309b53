#pragma once
// The read buttons' speaker with two sound waves, drawn in one colour so it
// looks the same whatever icon theme the desktop has.

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

namespace speakersymbol {

// Draws the speaker in the square of `size` points at `at`'s top left.
void paint(QPainter &p, const QPointF &at, double size, const QColor &colour);
// The same as a button's icon, `size` points square at the device pixel ratio.
QIcon icon(double size, const QColor &colour, qreal ratio);

} // namespace speakersymbol
