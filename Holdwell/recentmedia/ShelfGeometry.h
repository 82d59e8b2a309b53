#pragma once
// The shelf's measures and placements, as pure functions. Rectangles are in
// the y-up space of platform/ScreenProvider.h (origin at the bottom-left, y
// upwards), in logical pixels.
//
// The shelf is a column 108 wide (a margin of 14, a tile of 80, 14) whose
// bottom-left corner sits on the work area's; n tiles make it 80 n + 10 (n - 1)
// + 28 high, the first (newest) item on top.

#include <QColor>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>

namespace shelfgeometry {

constexpr double kColumnWidth = 108;
constexpr double kTileSize = 80;
constexpr double kTileGap = 10;
constexpr double kPadding = 14;

double panelHeight(int count);
// Where the panel of `count` tiles goes on a work area.
QRectF panelFrame(const QRectF &workArea, int count);
// Tile `index` of `count` in a panel frame.
QRectF tileRect(const QRectF &panel, int index, int count);
// How many tiles fit on a work area of this height (never below 0).
int tilesThatFit(double workAreaHeight);

// A tile pushed left is drawn fainter: 1 at rest, 15 % at 119 px and beyond.
double tileOpacity(double dragOffset);
// The share of the progress ring drawn: at least 0.04, at most the whole ring.
double progressArc(double progress);
// Where a drag image goes on the view it starts from: fitted into the view's
// bounds and centred (also enlarged); the bounds when the image is empty.
QRectF dragImageFrame(const QSizeF &image, const QRectF &viewBounds);

// The preview panel's size by what it shows.
enum class PreviewContent { Image, Text, Other };
QSizeF previewSize(PreviewContent content);
// Beside the shelf, above its first tile, kept 8 inside the work area; centred
// on the pointer's height when it does not fit above the shelf.
QPointF previewOrigin(const QSizeF &size, const QRectF &workArea, const QPointF &pointer);

constexpr double kMenuWidth = 268;
constexpr double kMenuMinHeight = 132;
constexpr double kMenuMaxHeight = 440;
double menuHeight(double fittingHeight);
// Right of the visible shelf (8 between them), else 102 from the work area's
// left edge; its top 44 above the pointer; kept 8 inside the work area.
QPointF menuOrigin(double height, const QRectF &workArea, const std::optional<QRectF> &visibleShelf,
                   const QPointF &pointer);

// A project's colour: six hexadecimal digits (a leading "#" allowed), or
// eight with the opacity last; none (the accent) for anything else.
std::optional<QColor> projectColour(const std::optional<QString> &text);

} // namespace shelfgeometry
