#pragma once
// The symbols the desktop window's sidebar, quick row, profile menu and
// settings page draw
// (a page's symbol, "gearshape", "creditcard" …), by their system symbol
// names. Each is one of the program's own SVG icons (compiled in and shipped
// under resources/icons/hicolor), so no icon theme can lend or hide them; it
// is drawn as a silhouette in the colour of the text beside it.

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

namespace desktopsymbol {

// The program's icon that draws the symbol ("vantorix-symbol-house" for
// "house" and "house.fill"); empty for a symbol the window never draws.
QString iconName(const QString &symbol);
// Every symbol the window draws.
QStringList symbols();
// The symbol's silhouette in `color`, `size` points square at the device
// pixel ratio; null for an unknown symbol or an empty size.
QImage image(const QString &symbol, const QColor &color, int size, qreal devicePixelRatio);
// The same as an icon for a button, in `color`.
QIcon icon(const QString &symbol, const QColor &color, int size, qreal devicePixelRatio);
// Draws the symbol `size` points square centred in `box`; nothing for an unknown one.
void paint(QPainter &p, const QRectF &box, const QString &symbol, const QColor &color, double size);

} // namespace desktopsymbol
