#include "settings/views/FocusRingPaint.h"

#include <QPainter>
#include <QPalette>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace focusring {

bool shows(const QWidget *widget)
{
    return widget && widget->hasFocus() && widget->window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

QColor colour(const QWidget *widget)
{
    // The desktop's selection colour, as its own controls mark the focus.
    return widget->palette().color(QPalette::Active, QPalette::Highlight);
}

void paint(QPainter &p, const QWidget *widget, const QRectF &rect, double radius)
{
    constexpr double kRingWidth = 2.0;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour(widget), kRingWidth));
    p.setBrush(Qt::NoBrush);
    const QRectF ring = rect.adjusted(kRingWidth / 2, kRingWidth / 2, -kRingWidth / 2, -kRingWidth / 2);
    const double r = std::max(0.0, std::min(radius, std::min(ring.width(), ring.height()) / 2));
    p.drawRoundedRect(ring, r, r);
    // A line of the window's colour inside it keeps the ring apart from a
    // fill of the same colour (a switch that is on).
    const QRectF halo = ring.adjusted(kRingWidth - 0.5, kRingWidth - 0.5, 0.5 - kRingWidth, 0.5 - kRingWidth);
    if (halo.width() > 2 && halo.height() > 2) {
        p.setPen(QPen(widget->palette().color(QPalette::Window), 1.0));
        const double inner = std::max(0.0, r - kRingWidth + 0.5);
        p.drawRoundedRect(halo, inner, inner);
    }
    p.restore();
}

double radiusOf(const QWidget *widget)
{
    const QVariant asked = widget->property("focusRingRadius");
    return asked.isValid() ? asked.toDouble() : 6.0;
}

} // namespace focusring
