#pragma once
// The playbooks page's symbols: the window's symbol table first, then the
// shared components' line glyphs. A name neither knows is no symbol (the icon
// store draws "doc.text" for it).

#include <QColor>
#include <QPainter>
#include <QRectF>
#include <QString>

namespace playbooksymbol {

bool isKnown(const QString &symbol);
// Draws the symbol `size` points square centred in `box`.
void paint(QPainter &p, const QRectF &box, const QString &symbol, const QColor &colour, double size);

} // namespace playbooksymbol
