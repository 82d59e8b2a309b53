#pragma once
// The shared look of the sign-in and onboarding screens: the page colour, the
// frosted glass fill, the sign-in button face and the few symbols they draw.
// Pure painting functions.

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QString>

class QPainter;

namespace glass {

QColor pageBlue(); // sRGB 45, 106, 207
QColor primaryText(); // sRGB 0.10, 0.13, 0.19
QColor white(double opacity);

// A rounded rectangle of corner radius r.
QPainterPath rounded(const QRectF &rect, double radius);
// The frosted layer under white at the given opacity.
void paintGlassFill(QPainter &p, const QPainterPath &shape, double whiteOpacity);
// The sign-in buttons' face: the label (semibold 15) across the full width.
void paintSignInButtonLabel(QPainter &p, const QRectF &rect, const QString &text, bool primary,
                            const QString &symbol = {});
// A small line drawing for a symbol name ("checkmark", "xmark", "chevron.left",
// "mic.fill", "text.cursor", "waveform", "keyboard", "envelope", "apple.logo",
// "exclamationmark.triangle.fill", "arrow.right.circle.fill", "clock",
// "person.2.fill", "keyboard.fill", "gearshape.2.fill", "checkmark.circle.fill",
// "creditcard"); unknown names draw nothing.
void paintSymbol(QPainter &p, const QRectF &rect, const QString &name, const QColor &color);

} // namespace glass
