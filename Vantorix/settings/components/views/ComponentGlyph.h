#pragma once
// The few symbols the shared components draw, as lines in one colour, so they
// look the same whatever icon theme the desktop has: "magnifyingglass",
// "xmark", "xmark.circle.fill", "arrow.clockwise", "pencil", "trash",
// "phone.fill", "slider.horizontal.3", "info.circle",
// "exclamationmark.triangle" and "pin.fill" (in place of characters this
// desktop's fonts may lack). An unknown name draws a dot.

#include <QColor>
#include <QPainter>
#include <QRectF>
#include <QString>

namespace componentglyph {

// Draws the symbol into a square of `size` points centred in `frame`; the
// line width follows the size (medium weight) or is heavier when `bold`.
void paint(QPainter &p, const QRectF &frame, const QString &symbol, const QColor &colour, double size,
           bool bold = false);
// Whether the symbol is one of those above.
bool isKnown(const QString &symbol);

} // namespace componentglyph
