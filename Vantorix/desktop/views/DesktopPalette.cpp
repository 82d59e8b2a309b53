#include "desktop/views/DesktopPalette.h"

#include <QWidget>

namespace desktoppalette {

bool isDark(const QWidget *widget)
{
    return widget && widget->palette().color(QPalette::Window).lightnessF() < 0.5;
}

QColor sidebarBackground(const QWidget *widget)
{
    return isDark(widget) ? QColor::fromRgbF(0.118f, 0.118f, 0.129f) : QColor::fromRgbF(0.953f, 0.953f, 0.965f);
}

QColor hairline(const QWidget *widget)
{
    return isDark(widget) ? QColor::fromRgbF(1, 1, 1, 0.1f) : QColor::fromRgbF(0, 0, 0, 0.08f);
}

QColor accentBlue()
{
    return QColor::fromRgbF(0.14f, 0.45f, 0.95f);
}

QColor adaptiveAccentBlue(const QWidget *widget)
{
    return isDark(widget) ? QColor::fromRgbF(0.357f, 0.608f, 1.0f) : accentBlue();
}

QColor chatAmber(const QWidget *widget)
{
    return isDark(widget) ? QColor::fromRgbF(1.0f, 0.761f, 0.102f) : QColor::fromRgbF(0.91f, 0.643f, 0.0f);
}

QColor primary(const QWidget *widget, double opacity)
{
    QColor c = widget ? widget->palette().color(QPalette::WindowText) : QColor(Qt::black);
    c.setAlphaF(float(opacity));
    return c;
}

QColor secondary(const QWidget *widget)
{
    return widget ? widget->palette().color(QPalette::PlaceholderText) : QColor(Qt::gray);
}

} // namespace desktoppalette
