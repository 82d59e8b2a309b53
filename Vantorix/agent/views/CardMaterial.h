#pragma once
// The approval card's material. With a compositing manager the card is
// translucent: the window's colour at 78 %, a faint sheen from the top, and
// the compositing manager is asked to blur what lies behind the card's
// outline (those that blur honour it; the others show the tint alone).
// Without one nothing behind a window can show through, so the card is an
// opaque fill of the colour the translucent one averages to over an ordinary
// desktop, with the same sheen and border, and its window is cut to the
// rounded outline (no shadow: it would be drawn black).

#include <QColor>
#include <QPalette>
#include <QRectF>
#include <QRegion>

class QPainter;
class WindowSurfaces;

namespace cardmaterial {

enum class Kind { Translucent, Opaque };

constexpr double kTintOpacity = 0.78;

// Translucent unless the surfaces say no compositing manager runs (none:
// an offscreen render, translucent).
Kind kindFor(const WindowSurfaces *surfaces);
// The fill under the card's content.
QColor tint(const QPalette &palette, Kind kind);
// The card's rounded outline as a region of whole pixels (the blur's and the
// window's shape).
QRegion outline(const QRectF &card, qreal radius);
// Draws the material in `card`; a shadow below it only when translucent.
void paint(QPainter &painter, const QRectF &card, qreal radius, const QPalette &palette, Kind kind);

} // namespace cardmaterial
