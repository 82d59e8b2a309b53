#pragma once
// The small symbols the clipboard panels draw (search, the Ask-AI sparkle,
// settings, delete, an empty clipboard, a picture, a folder, and the media
// bar's filled file kinds: document, archive, package, disk), painted as
// paths so they look the same whatever icon theme the desktop has.

#include <QBrush>
#include <QColor>
#include <QRectF>

class QPainter;

namespace panelglyph {

enum class Glyph { Search, Sparkle, Gear, Cross, Clipboard, Photo, Folder, Document, Archive, Package, Disk };

void paint(QPainter &painter, const QRectF &box, Glyph glyph, const QColor &color, double lineWidth = 1.5);
// The same with the solid parts filled by `fill` (a gradient, say) and the
// lines in `color`.
void paint(QPainter &painter, const QRectF &box, Glyph glyph, const QBrush &fill, const QColor &color,
           double lineWidth = 1.5);

} // namespace panelglyph
