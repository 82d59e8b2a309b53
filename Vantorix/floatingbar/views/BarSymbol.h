#pragma once
// The symbols the bar shows for a voice shortcut (its `iconName`, a system
// symbol name such as "globe" or "play.rectangle.fill"), drawn from the
// freedesktop icon theme in one colour, as the symbol would be. Where the
// theme has no icon for a symbol the bar draws a dot of the colour instead.

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QString>

namespace barsymbol {

// The icon name that stands for a symbol, without "-symbolic": the symbol's
// name is tried whole, then without its last dotted parts ("app.badge.fill",
// "app.badge", "app"). Empty when no icon stands for it.
QString themeIconName(const QString &symbol);

// The symbol's icon (its symbolic form first) as a silhouette in `color`,
// `size` pixels square at the device pixel ratio; null when the theme has no
// icon for it.
QImage tinted(const QString &symbol, const QColor &color, int size, qreal devicePixelRatio);

// Draws the symbol `size` points square centred at `centre`, or, when the
// theme has none, a dot of the colour with radius `dotRadius`; both scaled
// about the centre by `scale`.
void paint(QPainter &p, QPointF centre, const QString &symbol, const QColor &color, double size, double dotRadius,
           double scale = 1);

} // namespace barsymbol
