#pragma once
// How an application's icon carries a site's icon as a badge, drawn the same
// wherever a site is shown beside an application (the notification cards, the
// Auto Enter row): the application's icon fills an s by s square; the badge,
// a b by b tile with b = 0.56 × s (whole points, halves away from zero), sits
// on its bottom-right corner shifted 0.18 × b right and down so that it
// overhangs; the site's icon is inset by 0.1 × b on a tile of radius 0.28 × b,
// dark grey behind a light glyph and white behind any other icon, outlined by
// a faint line, with a soft shadow.

#include "home/core/SiteFavicon.h"

#include <QImage>
#include <QRectF>
#include <optional>

class QPainter;

namespace sitebadge {

// The badge's side for an icon of `size` points (50 → 28).
int badgeSide(double size);
// How far the badge reaches past the icon's square, right and down.
double overhang(double size);
// The badge's tile for the icon's square.
QRectF badgeRect(const QRectF &iconSquare);
// Draws the icon (when not null) in `iconSquare` and the badge (when
// `favicon` is set) at its corner; `badgeShown` (0 … 1) fades and scales the
// badge from 0.6 about its centre.
void paint(QPainter &painter, const QRectF &iconSquare, const QImage &icon,
           const std::optional<SiteFavicon::Icon> &favicon, double badgeShown = 1);

} // namespace sitebadge
